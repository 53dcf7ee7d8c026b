# The page's scripts as it ships them (cmake -P):
#   cmake -DOUT=build/page.js -DSCRIPTS="page/store.js;...;page/main.js" -P cmake/WebScripts.cmake
# one after the other in one file, without their comment lines and the
# blanks that indent them: what a reader needs of them stays in page/, and
# a first visit loads only the code.
cmake_minimum_required(VERSION 3.25)

foreach(var OUT SCRIPTS)
	if(NOT DEFINED ${var})
		message(FATAL_ERROR "WebScripts.cmake needs -D${var}=...")
	endif()
endforeach()

set(shipped "")
foreach(script ${SCRIPTS})
	file(READ ${script} text)
	# Each line starts after a line end: the first as well.
	string(PREPEND text "\n")
	string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
	string(REGEX REPLACE "\n//[^\n]*" "" text "${text}")
	string(APPEND shipped "${text}")
endforeach()
# Written beside the target and renamed, so that a link never reads half of it.
file(WRITE ${OUT}.new "${shipped}\n")
file(RENAME ${OUT}.new ${OUT})
