# The browser game: stuntline.js, stuntline.wasm and stuntline.data (the content, preloaded
# into the virtual file system at the paths the game reads) beside our own index.html.
set_target_properties(stuntline PROPERTIES SUFFIX ".js")
target_link_options(stuntline PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=5242880
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
  "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
  "SHELL:--preload-file ${STUNTLINE_CONTENT_DIR_SOURCE}@/content"
  "SHELL:--preload-file ${STUNTLINE_WEB_GENERATED}@/generated-content"
  # The interface font, at the path the game reads it from (fonts-dejavu-core).
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
set_property(TARGET stuntline APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html)
add_custom_command(TARGET stuntline POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
          $<TARGET_FILE_DIR:stuntline>/index.html)
# The committed rides, served beside the page for ?replay=rides/NAME.ride.
add_custom_command(TARGET stuntline POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${CMAKE_SOURCE_DIR}/tests/rides $<TARGET_FILE_DIR:stuntline>/rides)
# Drive scripts, served the same way for ?drive=drive/NAME.drive (the game's own) and
# ?drive=web-drive/NAME.drive (the browser test's).
add_custom_command(TARGET stuntline POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${CMAKE_SOURCE_DIR}/tests/drive $<TARGET_FILE_DIR:stuntline>/drive
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${CMAKE_SOURCE_DIR}/tests/web/drive $<TARGET_FILE_DIR:stuntline>/web-drive)
