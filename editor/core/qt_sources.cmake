# The Qt side of this folder: the application object, start-up and the main
# window, in tovani_editor; the program itself is `tovani`.
target_sources(tovani_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app.h
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_main.h
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_boxes.h
  ${CMAKE_CURRENT_LIST_DIR}/file_chooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_chooser.h
  ${CMAKE_CURRENT_LIST_DIR}/chooser_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chooser_model.h
  ${CMAKE_CURRENT_LIST_DIR}/path_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_probe.h
  ${CMAKE_CURRENT_LIST_DIR}/interface_language.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interface_language.h
  ${CMAKE_CURRENT_LIST_DIR}/code_pane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_pane.h
  ${CMAKE_CURRENT_LIST_DIR}/callback_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wheel_redirect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wheel_redirect.h
)
target_link_libraries(tovani_editor PUBLIC tovani_core tovani_generator)
add_executable(tovani ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(tovani PRIVATE tovani_editor)
