# Third-party dependencies, found once for the whole build.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec)
pkg_check_modules(AVUTIL REQUIRED IMPORTED_TARGET libavutil)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(SPANDSP REQUIRED IMPORTED_TARGET spandsp)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
# The spreadsheet exports (logs, the web client's tables).
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
find_package(OpenSSL 3 REQUIRED)

# libyuv ships no pkg-config file.
find_library(YUV_LIBRARY NAMES yuv REQUIRED)
add_library(zt_yuv INTERFACE)
target_link_libraries(zt_yuv INTERFACE ${YUV_LIBRARY})

# Boost 1.81. Boost.URL ships no library here: include <boost/url/src.hpp> in one source where it is needed.
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG COMPONENTS system)
# Asio and Beast are compiled once, in zt_asio (Common/Asio), which carries
# their switches.
add_library(zt_boost INTERFACE)
target_link_libraries(zt_boost INTERFACE zt_asio)

find_package(Qt5 5.15 COMPONENTS Core Gui Widgets Sql Network OpenGL Test)
