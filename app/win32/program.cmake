# The Windows program: a program of the graphical subsystem (no console window opens with it)
# with its resources (app/win32/CMakeLists.txt: icon, face, version). Included by the root
# CMakeLists.txt after app/ on Windows.
if(TARGET mirukaru)
  set_target_properties(mirukaru PROPERTIES WIN32_EXECUTABLE ON)
  target_link_libraries(mirukaru PRIVATE mirukaru_resources)
endif()
