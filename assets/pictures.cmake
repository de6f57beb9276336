# Pictures: artgen draws every picture and writes the manifests; the package
# tool packs them into Data/MData.dxg (menus) and Data/GData.dxg (the sea).
# The window icon goes beside the executable.
set(ART_DIR ${CMAKE_BINARY_DIR}/art)
set(ART_STAMP ${ART_DIR}/pictures.stamp)
add_custom_command(
  OUTPUT ${ART_STAMP} ${ART_DIR}/MData.manifest ${ART_DIR}/GData.manifest ${GAME_DIR}/Icon.png
  COMMAND artgen ${ART_DIR} ${GAME_DIR}/Icon.png
  COMMAND ${CMAKE_COMMAND} -E touch ${ART_STAMP}
  DEPENDS artgen
  COMMENT "Drawing the game's pictures"
  VERBATIM)
set(PICTURE_OUTPUTS ${ART_STAMP})

# The package tool comes with the core library (tools/packtool).
foreach(pkg MData GData)
  add_custom_command(
    OUTPUT ${GAME_DIR}/Data/${pkg}.dxg
    COMMAND packtool pack ${ART_DIR}/${pkg}.manifest ${GAME_DIR}/Data/${pkg}.dxg
    DEPENDS ${ART_STAMP} packtool
    COMMENT "Packing Data/${pkg}.dxg"
    VERBATIM)
  list(APPEND PICTURE_OUTPUTS ${GAME_DIR}/Data/${pkg}.dxg)
endforeach()
add_custom_target(pictures ALL DEPENDS ${PICTURE_OUTPUTS})
