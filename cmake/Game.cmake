# The screen services, the game and the program over the braxomel_platform
# target that the includer has defined (CMakeLists.txt says why the walls
# are include paths); the native build and the browser edition share them.

# The game's include directory: links to the game's own directories, and
# nothing else of the source tree.
set(GAME_INCLUDE_DIR ${CMAKE_BINARY_DIR}/game_include)
file(MAKE_DIRECTORY ${GAME_INCLUDE_DIR})
foreach(dir shell rules effects screens)
	file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${GAME_INCLUDE_DIR}/${dir} SYMBOLIC)
endforeach()
add_library(braxomel_game_headers INTERFACE)
target_include_directories(braxomel_game_headers INTERFACE ${GAME_INCLUDE_DIR})

add_library(braxomel_services STATIC shell/screen_services.cpp)
target_link_libraries(braxomel_services PUBLIC braxomel_game_headers PRIVATE braxomel_platform)

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS rules/*.cpp effects/*.cpp screens/*.cpp)
add_library(braxomel_game STATIC shell/main_sequence.cpp ${GAME_SOURCES})
target_link_libraries(braxomel_game PUBLIC braxomel_services)

add_executable(braxomel shell/main.cpp shell/command_line.cpp)
target_link_libraries(braxomel PRIVATE braxomel_game braxomel_platform)
target_compile_definitions(braxomel PRIVATE BRAXOMEL_VERSION="${PROJECT_VERSION}")
