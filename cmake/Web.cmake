# The browser edition: the same game behind the page's own display, built
# with Emscripten into a static page of three files:
#   emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release -DBRAXOMEL_TESTS=OFF
#   cmake --build build/web-build          (or `make web`)
# index.html, braxomel.js and braxomel.wasm land in BRAXOMEL_WEB_DIR.
# The page draws on a canvas and reads the keyboard through the browser's
# own interfaces, so it needs no port library (no SDL2, zlib or libpng).

set(BRAXOMEL_WEB_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the page's files go")
set(WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/platform/web)

# ProgramEnd is an exception that crosses the frame waits, which Asyncify
# turns into returns to the browser and back: that needs the exceptions that
# JavaScript carries, at compile and at link.
add_compile_options(-sDISABLE_EXCEPTION_CATCHING=0)
# Copies as the machine's own instruction, not a loop in the C library: the
# frame copies the screen and the well's images around.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)
# Emscripten 3.1.6's C++ library reads and writes doubles only through the C
# library: charconv_web.h does that for std::from_chars and std::to_chars.
add_compile_options("SHELL:-include ${WEB_DIR}/charconv_web.h")

# The stand-in PC as natively, less the window, its scaler, the PNG library
# and the export; the page's display, and PNG pictures made by the
# browser, instead.
file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp)
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX
	"/(vid_sdl[a-z_]*|vid_scale|vid_x11|vid_headless|i_png_libpng|i_export|i_export_av[a-z_]*|i_export_gif|i_export_run)\\.cpp$")
add_library(braxomel_platform STATIC ${PLATFORM_SOURCES} ${WEB_DIR}/vid_web.cpp ${WEB_DIR}/i_png_web.cpp
	${WEB_DIR}/i_export_web.cpp)
target_include_directories(braxomel_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/platform)

# The same walls, and the same program, as natively.
include(cmake/Game.cmake)

# The program, with the page's bench=1 measurement beside main.
target_sources(braxomel PRIVATE bench/web/play_frame_web.cpp)
target_include_directories(braxomel PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/bench)
set(WEB_LINK_OPTIONS
	-sDISABLE_EXCEPTION_CATCHING=0
	-sASYNCIFY
	-sASYNCIFY_STACK_SIZE=65536
	-sASYNCIFY_IMPORTS=web_yield,web_encode_png
	# The page starts main itself, once it has the script and the gesture.
	-sINVOKE_RUN=0
	-sEXIT_RUNTIME=0
	-sALLOW_MEMORY_GROWTH=0
	-sINITIAL_MEMORY=33554432
	-sTOTAL_STACK=1048576
	-sENVIRONMENT=web
	-sEXPORTED_FUNCTIONS=_main,_braxomel_bench_play_frame,_malloc
	-sEXPORTED_RUNTIME_METHODS=ccall,FS
	--js-library=${WEB_DIR}/vid_web.js
	--pre-js=${WEB_DIR}/page.js)
target_link_options(braxomel PRIVATE ${WEB_LINK_OPTIONS})
set_target_properties(braxomel PROPERTIES
	SUFFIX ".js"
	RUNTIME_OUTPUT_DIRECTORY ${BRAXOMEL_WEB_DIR}
	LINK_DEPENDS "${WEB_DIR}/vid_web.js;${WEB_DIR}/page.js")
configure_file(${WEB_DIR}/index.html ${BRAXOMEL_WEB_DIR}/index.html COPYONLY)
