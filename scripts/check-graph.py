#!/usr/bin/env python3
"""Checks the library graph of the build; ./test.sh runs it before building.

usage: scripts/check-graph.py [SCRATCH_DIR]   (default: build-graph/ beside the sources)

Configures the tree into SCRATCH_DIR with every target on, then fails when
  - a lumo_* target reaches itself through its link dependencies (the cycle is named),
  - a source of a target includes a header of another target that it does not link, directly
    or through the targets it links (header-only interfaces I<Name>.h without a .cpp and the
    helpers of tests/ are free),
  - a library links one that the layer rules keep it from (NEVER_REACHES),
  - docs/ARCHITECTURE.md does not name a library or program target, or names a lumo_* target that
    does not exist.
"""
import glob
import json
import os
import re
import subprocess
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAP = os.path.join('docs', 'ARCHITECTURE.md')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Links that would break a layer rule of the map without closing a cycle: each library must not
# reach these, directly or through others.
NEVER_REACHES = {
    'lumo_core': ['lumo_db', 'lumo_loading'],
    'lumo_utils': ['lumo_db', 'lumo_loading'],
    'lumo_bits': ['lumo_db', 'lumo_loading'],
    'lumo_db': ['lumo_loading'],
    'lumo_loading': ['lumo_gl', 'lumo_items', 'lumo_view'],
    'lumo_gl': ['lumo_view'],
    'lumo_items': ['lumo_gl', 'lumo_view'],
    'lumo_crop': ['lumo_view', 'lumo_loading'],
}
NODE = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]+)"', re.M)
EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"', re.M)


def configure(scratch):
    query = os.path.join(scratch, '.cmake', 'api', 'v1', 'query')
    os.makedirs(query, exist_ok=True)
    open(os.path.join(query, 'codemodel-v2'), 'w').close()
    # One graph of the whole tree is enough.
    with open(os.path.join(scratch, 'CMakeGraphVizOptions.cmake'), 'w') as f:
        f.write('set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n')
    dot = os.path.join(scratch, 'graph', 'lumo.dot')
    os.makedirs(os.path.dirname(dot), exist_ok=True)
    run = subprocess.run(['cmake', '-S', SOURCE, '-B', scratch, '-DLUMO_TESTS=ON', '-DLUMO_BENCH=ON',
                          '--graphviz=' + dot], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True)
    if run.returncode != 0:
        sys.exit('check-graph: configuring into %s failed:\n%s' % (scratch, run.stderr))
    return dot


def project_targets(dot):
    """Link edges between the targets the project defines (imported and system libraries left out)."""
    text = open(dot).read()
    names = {node: name for node, name in NODE.findall(text)
             if '::' not in name and '/' not in name and '<' not in name}
    links = {name: set() for name in names.values()}
    for src, dst in EDGE.findall(text):
        if src in names and dst in names:
            links[names[src]].add(names[dst])
    return links


def target_sources(scratch):
    """Type and sources (paths relative to the source tree) of each target the code model lists."""
    reply = os.path.join(scratch, '.cmake', 'api', 'v1', 'reply')
    index = json.load(open(sorted(glob.glob(os.path.join(reply, 'index-*.json')))[-1]))
    model = json.load(open(os.path.join(reply, index['reply']['codemodel-v2']['jsonFile'])))
    targets = {}
    for ref in model['configurations'][0]['targets']:
        target = json.load(open(os.path.join(reply, ref['jsonFile'])))
        sources = [s['path'] for s in target.get('sources', []) if not os.path.isabs(s['path'])]
        targets[target['name']] = (target['type'], target['paths']['source'], sources)
    return targets


def find_cycles(links):
    """Strongly connected components with more than one target, or a target linking itself."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(links.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1 or v in links.get(v, ()):
                found.append(set(component))

    sys.setrecursionlimit(10000)
    for v in sorted(links):
        if v not in index:
            visit(v)
    return found


def cycle_path(links, component):
    """One closed path through the component, from its first lumo_* target back to it."""
    start = (sorted(t for t in component if t.startswith('lumo_')) or sorted(component))[0]
    parent, frontier = {start: None}, [start]
    while frontier:
        following = []
        for v in frontier:
            for w in sorted(links[v]):
                if w == start:
                    path = [v]
                    while parent[path[-1]] is not None:
                        path.append(parent[path[-1]])
                    return path[::-1] + [start]
                if w in component and w not in parent:
                    parent[w] = v
                    following.append(w)
        frontier = following
    return sorted(component)


def link_path(links, start, goal):
    parent, frontier = {start: None}, [start]
    while frontier:
        following = []
        for v in frontier:
            for w in sorted(links.get(v, ())):
                if w not in parent:
                    parent[w] = v
                    following.append(w)
        frontier = following
    path = [goal]
    while parent[path[-1]] is not None:
        path.append(parent[path[-1]])
    return path[::-1]


def check_layers(links):
    problems = []
    for name, banned in NEVER_REACHES.items():
        reachable = reach(links, name)
        for other in banned:
            if other in reachable:
                problems.append('%s must not depend on %s, but links it: %s'
                                % (name, other, ' -> '.join(link_path(links, name, other))))
    return problems


def reach(links, target):
    seen, todo = set(), [target]
    while todo:
        for w in links.get(todo.pop(), ()):
            if w not in seen:
                seen.add(w)
                todo.append(w)
    return seen


def header_owners(targets):
    owners = {}
    for name, (_, _, sources) in targets.items():
        for path in sources:
            owners.setdefault(path, set()).add(name)
    return owners


def interface_folders(targets, links):
    """Libraries without sources (INTERFACE) own the headers of the folder that defines them."""
    folders = {}
    for path in glob.glob(os.path.join(SOURCE, '**', 'CMakeLists.txt'), recursive=True):
        text = open(path).read()
        for name in re.findall(r'add_library\(\s*(\w+)\s+INTERFACE', text):
            if name in links and name not in targets:
                folders.setdefault(os.path.relpath(os.path.dirname(path), SOURCE), set()).add(name)
    return folders


def free_header(path):
    """A header-only interface: I<Name>.h with no .cpp beside it; including it needs no link."""
    stem = os.path.basename(path)[:-2]
    return (re.match(r'I[A-Z]', stem) is not None and path.endswith('.h')
            and not os.path.exists(os.path.join(SOURCE, os.path.dirname(path), stem + '.cpp')))


def check_includes(targets, links):
    owners = header_owners(targets)
    folders = interface_folders(targets, links)
    problems = []
    for name, (_, _, sources) in sorted(targets.items()):
        reachable = reach(links, name) | {name}
        for path in sources:
            full = os.path.join(SOURCE, path)
            if not os.path.isfile(full):
                continue
            for include in INCLUDE.findall(open(full, errors='replace').read()):
                # Test helpers are shared between tests without a library of their own.
                if (not os.path.isfile(os.path.join(SOURCE, include)) or free_header(include)
                        or include.startswith('tests/')):
                    continue
                owner = owners.get(include)
                if owner is None:
                    cpp = include[:-2] + '.cpp' if include.endswith('.h') else None
                    owner = owners.get(cpp)
                if owner is None:
                    owner = folders.get(os.path.dirname(include))
                if owner is None:
                    problems.append('%s (%s) includes %s, which no target lists'
                                    % (path, name, include))
                elif not owner & reachable:
                    problems.append('%s (%s) includes %s of %s, which %s does not link'
                                    % (path, name, include, ' or '.join(sorted(owner)), name))
    return problems


def check_map(targets, links):
    path = os.path.join(SOURCE, MAP)
    if not os.path.isfile(path):
        return ['%s is missing' % MAP]
    text = open(path).read()
    named = set(re.findall(r'`([A-Za-z_][A-Za-z0-9_-]*)`', text))
    existing = set(links) | {t for t, (kind, _, _) in targets.items() if kind != 'UTILITY'}
    wanted = {t for t in existing if not t.startswith('tst_')}
    problems = ['%s does not name the target `%s`' % (MAP, t) for t in sorted(wanted - named)]
    problems += ['%s names `%s`, which is no target' % (MAP, t)
                 for t in sorted(set(re.findall(r'\blumo_[a-z0-9_]+', text)) - existing)]
    return problems


def main():
    scratch = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, 'build-graph'))
    dot = configure(scratch)
    links = project_targets(dot)
    targets = target_sources(scratch)
    problems = []
    for component in find_cycles(links):
        if any(t.startswith('lumo_') for t in component):
            problems.append('dependency cycle: ' + ' -> '.join(cycle_path(links, component)))
    problems += check_layers(links)
    problems += check_includes(targets, links)
    problems += check_map(targets, links)
    for problem in problems:
        print('check-graph: ' + problem, file=sys.stderr)
    if problems:
        print('check-graph: the library graph is not in order (%d problem%s; the map: %s)'
              % (len(problems), '' if len(problems) == 1 else 's', MAP), file=sys.stderr)
        return 1
    libraries = sorted(t for t in links if t.startswith('lumo_'))
    print('check-graph: %d lumo_* targets, no cycle, every include linked, the map agrees'
          % len(libraries))
    return 0


if __name__ == '__main__':
    sys.exit(main())
