# The game's fonts, laid into the game folder's Fonts/ under the names the
# text canvas looks for. The display font is a real "DS Goose" when this
# machine has one; otherwise Comfortaa stands in for it. "Arial" is Liberation
# Sans. Both stand-ins come from Debian font packages and cover Cyrillic.

find_program(FC_LIST fc-list)

# Sets `out` to the file of `family` in `style`, or empty when there is none.
function(vv_font_file out family style)
  set(found "")
  if(FC_LIST)
    execute_process(COMMAND ${FC_LIST} "${family}:style=${style}" file
                    OUTPUT_VARIABLE listed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" lines "${listed}")
    foreach(line ${lines})
      string(REGEX REPLACE ":[ ]*$" "" file "${line}")
      if(file MATCHES "\\.(ttf|otf|TTF|OTF)$" AND EXISTS "${file}")
        set(found "${file}")
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Sets `out` to the first of the given files that exists.
function(vv_first_existing out)
  set(found "")
  foreach(file ${ARGN})
    if(EXISTS "${file}")
      set(found "${file}")
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

vv_font_file(DISPLAY_REGULAR "DS Goose" "Regular")
vv_font_file(DISPLAY_BOLD "DS Goose" "Bold")
if(NOT DISPLAY_REGULAR AND DISPLAY_BOLD)
  set(DISPLAY_REGULAR "${DISPLAY_BOLD}")
endif()
if(DISPLAY_REGULAR)
  message(STATUS "Display font: DS Goose (${DISPLAY_REGULAR})")
else()
  vv_font_file(DISPLAY_REGULAR "Comfortaa" "Regular")
  vv_font_file(DISPLAY_BOLD "Comfortaa" "Bold")
  if(NOT DISPLAY_REGULAR)
    vv_first_existing(DISPLAY_REGULAR /usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf)
  endif()
  if(NOT DISPLAY_BOLD)
    vv_first_existing(DISPLAY_BOLD /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf)
  endif()
  message(STATUS "Display font: Comfortaa stands in for DS Goose")
endif()

vv_font_file(SANS_REGULAR "Liberation Sans" "Regular")
vv_font_file(SANS_BOLD "Liberation Sans" "Bold")
if(NOT SANS_REGULAR)
  vv_first_existing(SANS_REGULAR /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf)
endif()
if(NOT SANS_BOLD)
  vv_first_existing(SANS_BOLD /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf)
endif()

if(NOT DISPLAY_REGULAR OR NOT SANS_REGULAR)
  message(FATAL_ERROR "The game's fonts are missing: install fonts-comfortaa and fonts-liberation "
                      "(bash scripts/deps.sh)")
endif()

set(FONT_DIR ${GAME_DIR}/Fonts)
file(MAKE_DIRECTORY ${FONT_DIR})
# A display font without a bold cut is emboldened at run time, so DisplayBold
# is left out rather than filled with the regular cut.
file(REMOVE ${FONT_DIR}/DisplayBold.ttf)
configure_file(${DISPLAY_REGULAR} ${FONT_DIR}/DisplayRegular.ttf COPYONLY)
if(DISPLAY_BOLD)
  configure_file(${DISPLAY_BOLD} ${FONT_DIR}/DisplayBold.ttf COPYONLY)
endif()
configure_file(${SANS_REGULAR} ${FONT_DIR}/SansRegular.ttf COPYONLY)
if(SANS_BOLD)
  configure_file(${SANS_BOLD} ${FONT_DIR}/SansBold.ttf COPYONLY)
endif()
# The fonts' licences travel with them.
foreach(package fonts-comfortaa fonts-liberation)
  if(EXISTS /usr/share/doc/${package}/copyright)
    configure_file(/usr/share/doc/${package}/copyright ${FONT_DIR}/${package}.copyright COPYONLY)
  endif()
endforeach()

# The installed game links Debian's font files rather than carrying copies of
# them (the package depends on their packages); a font from anywhere else is
# installed as it is.
function(vv_install_font source name)
  if(source MATCHES "^/usr/share/fonts/")
    install(CODE "
      set(dir \"\${CMAKE_INSTALL_PREFIX}/${VV_GAME_DATADIR}/Fonts\")
      file(RELATIVE_PATH target \"\${dir}\" \"${source}\")
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${dir}\")
      file(CREATE_LINK \"\${target}\" \"\$ENV{DESTDIR}\${dir}/${name}\" SYMBOLIC)"
      COMPONENT game)
  else()
    install(FILES ${source} DESTINATION ${VV_GAME_DATADIR}/Fonts RENAME ${name} COMPONENT game)
  endif()
endfunction()
vv_install_font(${DISPLAY_REGULAR} DisplayRegular.ttf)
if(DISPLAY_BOLD)
  vv_install_font(${DISPLAY_BOLD} DisplayBold.ttf)
endif()
vv_install_font(${SANS_REGULAR} SansRegular.ttf)
if(SANS_BOLD)
  vv_install_font(${SANS_BOLD} SansBold.ttf)
endif()
