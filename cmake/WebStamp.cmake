# The page's version and its compressed files (cmake -P):
#   cmake -DSOURCE=page -DOUT=build/web -P cmake/WebStamp.cmake
# The version is named by what the page holds: the program, the clips'
# muxer, its icons and the sources of index.html, the manifest and the
# worker. Those three get it in place of @VERSION@: the page asks for its
# files by it, the worker names its cache by it, and a server may keep a
# file asked for by it for good.
# Then every text file gets its brotli and gzip forms beside it, for servers
# that send them as they are (tools/serve_web.py).
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE OUT)
	if(NOT DEFINED ${var})
		message(FATAL_ERROR "WebStamp.cmake needs -D${var}=...")
	endif()
endforeach()

set(inputs ${OUT}/braxomel.js ${OUT}/braxomel.wasm ${OUT}/mediabunny.js ${OUT}/icon-192.png ${OUT}/icon-512.png
	${SOURCE}/index.html ${SOURCE}/sw.js ${SOURCE}/manifest.webmanifest)
set(digests "")
foreach(file ${inputs})
	if(NOT EXISTS ${file})
		message(FATAL_ERROR "cannot stamp the page: ${file} is missing")
	endif()
	file(SHA256 ${file} digest)
	string(APPEND digests "${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 VERSION)

# Written beside the target and renamed, so that a file is there whole or
# not at all.
function(write_whole path text)
	file(WRITE ${path}.part "${text}")
	file(RENAME ${path}.part ${path})
endfunction()

foreach(name index.html sw.js manifest.webmanifest)
	file(READ ${SOURCE}/${name} text)
	string(REPLACE [[@VERSION@]] ${VERSION} text "${text}")
	write_whole(${OUT}/${name} "${text}")
endforeach()

find_program(BROTLI brotli REQUIRED)
find_program(GZIP gzip REQUIRED)
foreach(name index.html braxomel.js braxomel.wasm mediabunny.js sw.js manifest.webmanifest)
	execute_process(COMMAND ${BROTLI} --force --best --output=${OUT}/${name}.br.part ${OUT}/${name}
		RESULT_VARIABLE failed)
	if(failed)
		message(FATAL_ERROR "cannot compress ${OUT}/${name} with brotli")
	endif()
	file(RENAME ${OUT}/${name}.br.part ${OUT}/${name}.br)
	# -n: no name or time stamp inside, so the same page gives the same file.
	execute_process(COMMAND ${GZIP} -9 -n -c ${OUT}/${name} OUTPUT_FILE ${OUT}/${name}.gz.part RESULT_VARIABLE failed)
	if(failed)
		message(FATAL_ERROR "cannot compress ${OUT}/${name} with gzip")
	endif()
	file(RENAME ${OUT}/${name}.gz.part ${OUT}/${name}.gz)
endforeach()
message(STATUS "The page's version: ${VERSION}")
