# Sound effects and music, synthesised by soundgen at build time: the music
# modules go straight into the game folder, the effects are packed into the
# sound package.
set(SOUND_WORK_DIR ${CMAKE_BINARY_DIR}/assets/sound)
set(SOUND_EFFECTS Beep Ham1 Ham2 Ham3 Die Big Aaaa Over Level)
set(SOUND_EFFECT_FILES)
foreach(name ${SOUND_EFFECTS})
  list(APPEND SOUND_EFFECT_FILES ${SOUND_WORK_DIR}/${name}.wav)
endforeach()
set(SOUND_MANIFEST ${SOUND_WORK_DIR}/GSnd.manifest)

add_custom_command(
  OUTPUT ${SOUND_EFFECT_FILES} ${SOUND_MANIFEST} ${SOUND_WORK_DIR}/1.xm ${SOUND_WORK_DIR}/2.xm
  COMMAND soundgen ${SOUND_WORK_DIR}
  DEPENDS soundgen
  COMMENT "Synthesising sound effects and music"
  VERBATIM)

add_custom_command(
  OUTPUT ${GAME_DIR}/Sound/1.xm ${GAME_DIR}/Sound/2.xm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_DIR}/Sound
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SOUND_WORK_DIR}/1.xm ${SOUND_WORK_DIR}/2.xm ${GAME_DIR}/Sound/
  DEPENDS ${SOUND_WORK_DIR}/1.xm ${SOUND_WORK_DIR}/2.xm
  VERBATIM)
set(GAME_AUDIO ${GAME_DIR}/Sound/1.xm ${GAME_DIR}/Sound/2.xm)

if(TARGET packtool)
  add_custom_command(
    OUTPUT ${GAME_DIR}/Sound/GSnd.dxg
    COMMAND packtool pack ${SOUND_MANIFEST} ${GAME_DIR}/Sound/GSnd.dxg
    DEPENDS packtool ${SOUND_MANIFEST} ${SOUND_EFFECT_FILES}
    COMMENT "Packing Sound/GSnd.dxg"
    VERBATIM)
  list(APPEND GAME_AUDIO ${GAME_DIR}/Sound/GSnd.dxg)
endif()

add_custom_target(game_audio ALL DEPENDS ${GAME_AUDIO})
