# Outside libraries, all from Debian packages installed by scripts/install-deps.sh.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
find_package(hwy CONFIG REQUIRED)
# The codecs of today's web, phone and camera formats.
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux libwebpmux)
pkg_check_modules(AVIF REQUIRED IMPORTED_TARGET libavif)
pkg_check_modules(HEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(JXL REQUIRED IMPORTED_TARGET libjxl libjxl_threads)
pkg_check_modules(LIBRAW REQUIRED IMPORTED_TARGET libraw_r)

# The fuzz targets of the annotation layer build its widget libraries too.
if(VM_DESKTOP OR VM_FUZZ)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Svg Test)
  # The display's colour profile is read from the X server Qt is connected to.
  pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
  set(CMAKE_AUTOMOC ON)
endif()

if(VM_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VM_BENCH)
  find_package(benchmark REQUIRED)
endif()
