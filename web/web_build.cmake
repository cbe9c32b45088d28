# Settings of the web build (emcmake), included by the root CMakeLists.txt
# before any target. The page needs a native build of the same source beside
# it (make web makes one): the camera's angle table holds the native
# library's values, and the demo map is built by the native map builder.
set(VANTRY_HOST_BUILD "" CACHE PATH "A native build folder of this project (make web passes build/release)")
if(NOT EXISTS "${VANTRY_HOST_BUILD}/view/angle_table.cpp")
  message(FATAL_ERROR "VANTRY_HOST_BUILD must name a native build folder that has built vantry_view, "
                      "vantry_demo_map and vantry_demo_colours (make web does this)")
endif()
set(VANTRY_ANGLE_TABLE "${VANTRY_HOST_BUILD}/view/angle_table.cpp")

# A refused map unwinds from the fatal reporters to the page's entry, which
# stays alive for the next map.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The link optimises too: the wasm (binaryen) and the JavaScript around it.
add_link_options(-O2)

# The span code's SSE2 path, through emscripten's SSE2 header on wasm SIMD.
option(VANTRY_WEB_SIMD "Build the web page with WebAssembly SIMD (the SSE2 span code)" ON)
if(VANTRY_WEB_SIMD)
  add_compile_options(-msimd128 -msse2)
endif()
