# The browser edition: the same game behind the page's own display, built
# with Emscripten into a static page:
#   emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release -DBRAXOMEL_TESTS=OFF
#   cmake --build build/web-build          (or `make web`)
# index.html, braxomel.js and braxomel.wasm land in BRAXOMEL_WEB_DIR, with
# the web manifest, its icons, the service worker that keeps the page
# offline, the clips' muxer (npm's mediabunny: `npm ci` first), and each
# text file compressed beside it (.br, .gz).
# The page draws on a canvas and reads the keyboard, the touch screen and
# the pads through the browser's own interfaces, so it needs no port library
# (no SDL2, zlib or libpng).
#
# Included before the parts, for the compiler's settings; the parts choose
# the page's display (display/web) under Emscripten, and braxomel_page() then
# gives the program the page's link settings and files.

set(BRAXOMEL_WEB_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the page's files go")
# The page's display (its C++ side is built with the display) and the page
# around the program, its own application (page/).
set(WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/display/web)
set(PAGE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/page)
# The page's scripts, in the order they are put after the program's (in one
# file, cmake/WebScripts.cmake): each defines what the ones after it use;
# main.js starts the page.
set(PAGE_SCRIPTS store.js program.js bar.js saves.js settings.js touch.js viewer.js link.js script.js keys_panel.js
	clip_video.js clip.js clip_panel.js kept.js note.js keyboard.js runs.js bench.js main.js)
list(TRANSFORM PAGE_SCRIPTS PREPEND ${PAGE_DIR}/)

# No exceptions: catching them would wrap nearly every call in a trip
# through JavaScript, and Asyncify would then have to instrument every
# function that makes one. The run ends through I_SetEndHandler instead.
add_compile_options(-fno-exceptions)
# Copies as the machine's own instruction, not a loop in the C library: the
# frame copies the screen and the well's images around.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)
# Emscripten 3.1.6's C++ library reads and writes doubles only through the C
# library: charconv_web.h does that for std::from_chars and std::to_chars.
add_compile_options("SHELL:-include ${CMAKE_CURRENT_SOURCE_DIR}/cmake/charconv_web.h")

function(braxomel_page)
	# The page's scripts in one, as shipped (cmake/WebScripts.cmake).
	set(PAGE_SCRIPT ${CMAKE_BINARY_DIR}/page.js)
	add_custom_command(OUTPUT ${PAGE_SCRIPT}
		COMMAND ${CMAKE_COMMAND} -DOUT=${PAGE_SCRIPT} "-DSCRIPTS=${PAGE_SCRIPTS}" -P ${PROJECT_SOURCE_DIR}/cmake/WebScripts.cmake
		DEPENDS ${PAGE_SCRIPTS} ${PROJECT_SOURCE_DIR}/cmake/WebScripts.cmake
		COMMENT "Putting the page's scripts together"
		VERBATIM)
	add_custom_target(braxomel_page_script DEPENDS ${PAGE_SCRIPT})
	add_dependencies(braxomel braxomel_page_script)

	# The program, with what the page calls in it beside main (its input,
	# the keys panel's checks, the links, the bench=1 measurement).
	target_sources(braxomel PRIVATE ${PROJECT_SOURCE_DIR}/program/page.cpp)
	target_include_directories(braxomel PRIVATE ${PROJECT_SOURCE_DIR}/bench ${WEB_DIR})
	set(WEB_LINK_OPTIONS
		-sASYNCIFY
		-sASYNCIFY_STACK_SIZE=65536
		-sASYNCIFY_IMPORTS=web_yield,clip_web_frame,clip_web_end
		# Only functions on the way to a wait need Asyncify's instrumentation.
		# Its analysis counts every indirect call as one that may wait, and the
		# libraries' calls through their tables (the allocator's handler, the
		# streams, printf's output) never do: the game's own code stays counted.
		-sASYNCIFY_REMOVE=@${WEB_DIR}/asyncify_remove.txt
		# Each run is a fresh instance of the program: "Play again" and watching
		# a recording start from the state of a program just started.
		-sMODULARIZE=1
		-sEXPORT_NAME=createBraxomel
		# The page starts main itself, once it has the script and the gesture.
		-sINVOKE_RUN=0
		-sEXIT_RUNTIME=0
		# A script of a million lines, as natively, takes more than the start.
		-sALLOW_MEMORY_GROWTH=1
		-sINITIAL_MEMORY=33554432
		-sMAXIMUM_MEMORY=2147483648
		-sTOTAL_STACK=1048576
		-sENVIRONMENT=web
		# The page's own calls are program/page.cpp's, each EMSCRIPTEN_KEEPALIVE.
		-sEXPORTED_FUNCTIONS=_main,_malloc,_free
		-sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString
		--js-library=${WEB_DIR}/vid_web.js
		--js-library=${PROJECT_SOURCE_DIR}/port/export/clip_web.js
		--extern-post-js=${PAGE_SCRIPT})
	target_link_options(braxomel PRIVATE ${WEB_LINK_OPTIONS})
	set_target_properties(braxomel PROPERTIES
		SUFFIX ".js"
		RUNTIME_OUTPUT_DIRECTORY ${BRAXOMEL_WEB_DIR}
		LINK_DEPENDS "${WEB_DIR}/vid_web.js;${PROJECT_SOURCE_DIR}/port/export/clip_web.js;${WEB_DIR}/asyncify_remove.txt;${PAGE_SCRIPT}")

	# The icons the installed page shows, drawn from the desktop icon.
	find_program(RSVG_CONVERT rsvg-convert REQUIRED)
	set(WEB_ICONS)
	foreach(size 192 512)
		set(icon ${BRAXOMEL_WEB_DIR}/icon-${size}.png)
		add_custom_command(OUTPUT ${icon}
			COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${PROJECT_SOURCE_DIR}/data/braxomel.svg
			DEPENDS ${PROJECT_SOURCE_DIR}/data/braxomel.svg
			COMMENT "Drawing the page's ${size} x ${size} icon"
			VERBATIM)
		list(APPEND WEB_ICONS ${icon})
	endforeach()

	# The muxer a clip's video goes into (npm's mediabunny, as the lock file
	# pins it), a file of its own that the page fetches only when it makes a
	# clip: its single-file module, as its makers ship it.
	set(MUXER ${PROJECT_SOURCE_DIR}/node_modules/mediabunny/dist/bundles/mediabunny.min.mjs)
	if(NOT EXISTS ${MUXER})
		message(FATAL_ERROR "The page's clips need npm's mediabunny, and ${MUXER} is missing: run 'npm ci' "
			"in ${PROJECT_SOURCE_DIR} (make deps does)")
	endif()
	add_custom_command(OUTPUT ${BRAXOMEL_WEB_DIR}/mediabunny.js
		COMMAND ${CMAKE_COMMAND} -E copy ${MUXER} ${BRAXOMEL_WEB_DIR}/mediabunny.js
		DEPENDS ${MUXER}
		COMMENT "Copying the clips' muxer into the page"
		VERBATIM)

	# The page's version, named by what it holds, in index.html, the manifest
	# and the worker; then every text file compressed beside it.
	set(WEB_STAMPED ${BRAXOMEL_WEB_DIR}/index.html ${BRAXOMEL_WEB_DIR}/sw.js ${BRAXOMEL_WEB_DIR}/manifest.webmanifest)
	add_custom_command(OUTPUT ${WEB_STAMPED}
		COMMAND ${CMAKE_COMMAND} -DSOURCE=${PAGE_DIR} -DOUT=${BRAXOMEL_WEB_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/WebStamp.cmake
		DEPENDS braxomel ${WEB_ICONS} ${BRAXOMEL_WEB_DIR}/mediabunny.js ${PAGE_DIR}/index.html ${PAGE_DIR}/sw.js ${PAGE_DIR}/manifest.webmanifest
			${PROJECT_SOURCE_DIR}/cmake/WebStamp.cmake
		COMMENT "Stamping the page's version and compressing its files"
		VERBATIM)
	add_custom_target(braxomel_page_files ALL DEPENDS ${WEB_STAMPED})
endfunction()
