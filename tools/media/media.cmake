# Pictures and recordings of the show (tools/media): PNG, GIF, asciicast
# and, when the FFmpeg libraries are there, video, drawn by the text raster
# (kit/raster). Each part that cannot be built is left out, and its commands
# say what to install; the show itself never needs any of it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG IMPORTED_TARGET GLOBAL libavformat libavcodec libavutil)
if(VELQUA_REQUIRE_MEDIA)
  velqua_need(FFMPEG_FOUND "libavformat-dev libavcodec-dev libavutil-dev" "velqua-kit's videos")
endif()

set(media_dir ${CMAKE_CURRENT_SOURCE_DIR}/media)
set(VELQUA_MEDIA_LIBRARIES "")
if(TARGET velqua_raster)
  file(GLOB VELQUA_MEDIA_SOURCES CONFIGURE_DEPENDS ${media_dir}/*.cpp)
  list(FILTER VELQUA_MEDIA_SOURCES EXCLUDE REGEX
       ".*/(video_file|video_unavailable|media_unavailable)\\.cpp$")
  list(APPEND VELQUA_MEDIA_LIBRARIES velqua_raster ZLIB::ZLIB)
  if(FFMPEG_FOUND)
    list(APPEND VELQUA_MEDIA_SOURCES ${media_dir}/video_file.cpp)
    list(APPEND VELQUA_MEDIA_LIBRARIES PkgConfig::FFMPEG)
    set_property(GLOBAL PROPERTY VELQUA_VIDEO ON)
  else()
    message(STATUS "velqua-kit: no FFmpeg libraries; `show render` is left out")
    list(APPEND VELQUA_MEDIA_SOURCES ${media_dir}/video_unavailable.cpp)
  endif()
  set_property(GLOBAL PROPERTY VELQUA_MEDIA ON)
else()
  set(VELQUA_MEDIA_SOURCES ${media_dir}/media_unavailable.cpp)
endif()
