# The Qt side of this folder: the application object, start-up and the main
# window, in tovani_editor; the program itself is `tovani`.
target_sources(tovani_editor PRIVATE placeholder_window.cpp)
target_link_libraries(tovani_editor PUBLIC tovani_core)
add_executable(tovani main.cpp)
target_link_libraries(tovani PRIVATE tovani_editor)
