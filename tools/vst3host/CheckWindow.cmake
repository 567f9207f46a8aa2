# The editor window checks: the plug-in's own tool draws the editor offscreen with its demo state
# and saves that state; the host then opens the editor on that state in a real window and holds
# it against the picture. PLAN: "<add x,y>;<knob x,y,distance>;<label x,y,width,height>".
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
execute_process(COMMAND "${RENDER}" "${FOLDER}/editor.png" "${FOLDER}/state" RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the editor picture could not be drawn: ${err}")
endif()
list(GET PLAN 0 add)
list(GET PLAN 1 knob)
list(GET PLAN 2 label)
execute_process(COMMAND "${HOST}" check-window "${BUNDLE}" "${FOLDER}/state" "${FOLDER}/editor.png" ${add} ${knob} ${label}
  WORKING_DIRECTORY "${FOLDER}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
message("${out}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the window checks failed (${code})\n${err}")
endif()
