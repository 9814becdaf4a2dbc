# lumo_desktop_entry(TEMPLATE OUTPUT PROGRAM) writes the viewer's desktop entry from its template
# with Exec and TryExec naming PROGRAM: when configuring for the build tree's entry and when
# installing for the installed one.
function(lumo_desktop_entry template output program)
  # Exec quotes the path: inside the quotes \, ", ` and $ take a backslash, and the value's own
  # escaping doubles every backslash again; % stands for itself as %%.
  string(REPLACE [[\]] [[\\\\]] exec "${program}")
  foreach(c [["]] [[`]] [[$]])
    string(REPLACE "${c}" "\\\\${c}" exec "${exec}")
  endforeach()
  string(REPLACE "%" "%%" exec "${exec}")
  set(LUMO_DESKTOP_EXEC "\"${exec}\"")
  # TryExec is a plain string value.
  string(REPLACE [[\]] [[\\]] LUMO_DESKTOP_TRYEXEC "${program}")
  configure_file(${template} ${output} @ONLY)
endfunction()
