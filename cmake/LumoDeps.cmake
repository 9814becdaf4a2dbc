# Libraries from Debian's packages. Some ship no CMake config, so they are found by hand.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets OpenGL Sql Network Concurrent Test DBus X11Extras)
find_package(Qt5WebKitWidgets QUIET)
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED)
find_package(X11 REQUIRED)

find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY freeimage REQUIRED)
add_library(FreeImage::FreeImage UNKNOWN IMPORTED)
set_target_properties(FreeImage::FreeImage PROPERTIES
  IMPORTED_LOCATION ${FREEIMAGE_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FREEIMAGE_INCLUDE_DIR})

pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(LIBEXIF REQUIRED IMPORTED_TARGET libexif)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
# The desktop's Secret Service, where the credential store keeps the login secrets.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
# The first frame put from memory shared with the X server.
pkg_check_modules(XCBSHM REQUIRED IMPORTED_TARGET xcb-shm)
# The primary monitor's size before the application object has its screens.
pkg_check_modules(XCBRANDR REQUIRED IMPORTED_TARGET xcb-randr)
# Fontconfig read while the start's other work runs.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIBRARY opencv_imgproc REQUIRED)
add_library(OpenCV::Minimal INTERFACE IMPORTED)
set_target_properties(OpenCV::Minimal PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${OPENCV_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "${OPENCV_IMGPROC_LIBRARY};${OPENCV_CORE_LIBRARY}")
