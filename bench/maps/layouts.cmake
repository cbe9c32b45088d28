# Writes the layout of one heavy benchmark map for vantry-mkmap:
#
#   cmake -DKIND=grid|field -DOUT=FILE -P layouts.cmake
#
# grid:  24 x 24 rooms of 256 x 256 units on a pitch of 320, ceilings of five
#        heights from 128 to 256, textures varying from room to room, joined by
#        doorway corridors 64 units long, 128 wide and 112 high centred on
#        each wall, a light in every other room. Rows and columns of doorways
#        line up, so the visible sets are coarse (about a thousand faces drawn
#        from the middle room). The viewer's start (500, 240, 100) lies
#        in room (1, 0); the room near the middle is (12, 12), centred on
#        (3968, 3968).
# field: one hall of 4096 x 4096 units (z 256 to 1280) over a stepped terrain
#        of 32 x 32 boxes of 128 x 128 units (terraces of 4 x 4 boxes and
#        scattered single blocks, floors from 16 to 176), lit by twelve lights
#        high up. Seen from a corner high up, sight lines are long and most
#        faces are far away and small.
#
# The same KIND always gives the same bytes.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED KIND OR NOT DEFINED OUT)
  message(FATAL_ERROR "usage: cmake -DKIND=grid|field -DOUT=FILE -P layouts.cmake")
endif()

set(textures brick stone tiles planks grate metal concrete marble)

function(texture_name index out)
  math(EXPR i "(${index}) % 8")
  list(GET textures ${i} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(grid_layout out)
  set(rooms 24)
  set(pitch 320)
  set(size 256)
  set(text "# 24 x 24 rooms joined by doorway corridors (bench/maps/layouts.cmake)\nambient 24\n")
  math(EXPR last "${rooms} - 1")
  foreach(j RANGE ${last})
    foreach(i RANGE ${last})
      math(EXPR x0 "${i} * ${pitch}")
      math(EXPR y0 "${j} * ${pitch}")
      math(EXPR x1 "${x0} + ${size}")
      math(EXPR y1 "${y0} + ${size}")
      math(EXPR height "128 + 32 * ((${i} * 7 + ${j} * 13) % 5)")
      texture_name("${i} * 3 + ${j} * 5" floor)
      texture_name("${i} * 5 + ${j} * 3 + 1" wall)
      texture_name("${i} + ${j} * 7 + 2" ceiling)
      string(APPEND text "box ${x0} ${y0} 0 ${x1} ${y1} ${height} floor=${floor} wall=${wall} ceiling=${ceiling}\n")
      math(EXPR lit "(${i} + ${j}) % 2")
      if(lit EQUAL 0)
        math(EXPR cx "${x0} + ${size} / 2")
        math(EXPR cy "${y0} + ${size} / 2")
        math(EXPR cz "${height} - 40")
        string(APPEND text "light ${cx} ${cy} ${cz} 340\n")
      endif()
      # Doorway corridors to the next room along x and along y.
      if(i LESS last)
        math(EXPR dy0 "${y0} + 64")
        math(EXPR dy1 "${y0} + 192")
        math(EXPR dx1 "${x0} + ${pitch}")
        texture_name("${i} + ${j}" corridor)
        string(APPEND text "box ${x1} ${dy0} 0 ${dx1} ${dy1} 112 floor=concrete wall=${corridor} ceiling=concrete\n")
      endif()
      if(j LESS last)
        math(EXPR dx0 "${x0} + 64")
        math(EXPR dx1 "${x0} + 192")
        math(EXPR dy1 "${y0} + ${pitch}")
        texture_name("${i} + ${j} + 4" corridor)
        string(APPEND text "box ${dx0} ${y1} 0 ${dx1} ${dy1} 112 floor=concrete wall=${corridor} ceiling=concrete\n")
      endif()
    endforeach()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(field_layout out)
  set(cells 32)
  set(cell 128)
  set(text "# A hall over a stepped terrain of 32 x 32 boxes (bench/maps/layouts.cmake)\nambient 24\n")
  string(APPEND text "box 0 0 256 4096 4096 1280 floor=tiles wall=stone ceiling=concrete\n")
  math(EXPR last "${cells} - 1")
  foreach(j RANGE ${last})
    foreach(i RANGE ${last})
      math(EXPR x0 "${i} * ${cell}")
      math(EXPR y0 "${j} * ${cell}")
      math(EXPR x1 "${x0} + ${cell}")
      math(EXPR y1 "${y0} + ${cell}")
      # Terraces of 4 x 4 cells rising in steps of 16 units, with single
      # raised blocks scattered over them.
      math(EXPR step "(${i} / 4 + ${j} / 4) % 8 + 3 * ((${i} * 7 + ${j} * 5) % 11 / 10)")
      math(EXPR floor "16 + 16 * ${step}")
      texture_name("${step} + ${i} / 8 + ${j} / 8" top)
      texture_name("${step} + 5" side)
      string(APPEND text "box ${x0} ${y0} ${floor} ${x1} ${y1} 256 floor=${top} wall=${side}\n")
    endforeach()
  endforeach()
  foreach(j RANGE 2)
    foreach(i RANGE 3)
      math(EXPR x "512 + ${i} * 1024")
      math(EXPR y "640 + ${j} * 1408")
      string(APPEND text "light ${x} ${y} 640 900\n")
    endforeach()
  endforeach()
  string(APPEND text "start 128 128 1100\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(KIND STREQUAL "grid")
  grid_layout(layout)
elseif(KIND STREQUAL "field")
  field_layout(layout)
else()
  message(FATAL_ERROR "KIND must be grid or field, not '${KIND}'")
endif()

# Written beside the target and renamed, so that no half-written layout is left.
file(WRITE "${OUT}.part" "${layout}")
file(RENAME "${OUT}.part" "${OUT}")
