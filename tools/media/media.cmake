# Pictures and recordings of the show (tools/media): the raster renderer
# with the PC font made at build time from a console font of the system,
# PNG, GIF, asciicast and, when the FFmpeg libraries are there, video. Each
# part that cannot be built is left out, and its commands say what to
# install; the show itself never needs any of it.
find_package(ZLIB GLOBAL)
find_file(VELQUA_CONSOLE_FONT default8x16.psf.gz
          PATHS /usr/share/consolefonts /usr/share/kbd/consolefonts NO_DEFAULT_PATH)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG IMPORTED_TARGET GLOBAL libavformat libavcodec libavutil)
if(VELQUA_REQUIRE_MEDIA)
  velqua_need(ZLIB_FOUND zlib1g-dev "velqua-kit's pictures")
  velqua_need(VELQUA_CONSOLE_FONT console-data "velqua-kit's pictures (the PC font)")
  velqua_need(FFMPEG_FOUND "libavformat-dev libavcodec-dev libavutil-dev" "velqua-kit's videos")
endif()

set(media_dir ${CMAKE_CURRENT_SOURCE_DIR}/media)
set(VELQUA_MEDIA_LIBRARIES "")
if(ZLIB_FOUND AND VELQUA_CONSOLE_FONT)
  add_executable(make_pc_font ${media_dir}/make_pc_font.cpp ${media_dir}/psf_font.cpp
                 ${PROJECT_SOURCE_DIR}/platform/posix/pc_charset.cpp
                 ${PROJECT_SOURCE_DIR}/tools/utf8_decoding.cpp)
  target_include_directories(make_pc_font PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(make_pc_font PRIVATE ZLIB::ZLIB velqua_warnings)
  set(font_source ${CMAKE_CURRENT_BINARY_DIR}/pc_font_data.cpp)
  add_custom_command(OUTPUT ${font_source}
                     COMMAND make_pc_font ${VELQUA_CONSOLE_FONT} ${font_source}
                     DEPENDS make_pc_font ${VELQUA_CONSOLE_FONT}
                     COMMENT "Making the PC font from ${VELQUA_CONSOLE_FONT}")
  file(GLOB VELQUA_MEDIA_SOURCES CONFIGURE_DEPENDS ${media_dir}/*.cpp)
  list(FILTER VELQUA_MEDIA_SOURCES EXCLUDE REGEX
       ".*/(make_pc_font|video_file|video_unavailable|media_unavailable)\\.cpp$")
  list(APPEND VELQUA_MEDIA_SOURCES ${font_source})
  list(APPEND VELQUA_MEDIA_LIBRARIES ZLIB::ZLIB)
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
  message(STATUS "velqua-kit: no zlib or no console font default8x16.psf.gz; the picture and video commands are left out")
  set(VELQUA_MEDIA_SOURCES ${media_dir}/media_unavailable.cpp)
endif()
