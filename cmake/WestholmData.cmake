# Shipped data: the files a program copies into a new user's folders (templates, the script
# library and the like). Each program keeps them in a `data/` folder of its own sources;
# westholm_shipped_data(<folder>) installs everything under it to share/westholm/ and mirrors it
# into the build tree's share/westholm/, where programs run from the build tree find it too.
set(WESTHOLM_DATA_DIR "${CMAKE_INSTALL_DATADIR}/westholm")
set(WESTHOLM_BUILD_DATA_DIR "${CMAKE_BINARY_DIR}/share/westholm")

function(westholm_shipped_data folder)
  get_filename_component(folder "${folder}" ABSOLUTE)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${folder}" "${folder}/*")
  foreach(file IN LISTS files)
    configure_file("${folder}/${file}" "${WESTHOLM_BUILD_DATA_DIR}/${file}" COPYONLY)
  endforeach()
  install(DIRECTORY "${folder}/" DESTINATION "${WESTHOLM_DATA_DIR}")
endfunction()
