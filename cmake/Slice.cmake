# tralvic_slice2cpp(<out-var> <file.ice>...): runs slice2cpp on each definition
# file and appends the generated .cpp files to <out-var>. Headers land in
# ${CMAKE_BINARY_DIR}/generated/interfaces, included as "Name.h".
set(TRALVIC_SLICE_OUT ${CMAKE_BINARY_DIR}/generated/interfaces)
file(MAKE_DIRECTORY ${TRALVIC_SLICE_OUT})

function(tralvic_slice2cpp out_var)
  set(sources)
  foreach(ice IN LISTS ARGN)
    get_filename_component(abs ${ice} ABSOLUTE)
    get_filename_component(name ${ice} NAME_WE)
    get_filename_component(dir ${abs} DIRECTORY)
    set(cpp ${TRALVIC_SLICE_OUT}/${name}.cpp)
    set(h ${TRALVIC_SLICE_OUT}/${name}.h)
    add_custom_command(
      OUTPUT ${cpp} ${h}
      COMMAND ${Ice_SLICE2CPP_EXECUTABLE} -I${dir} -I${Ice_SLICE_DIR} --output-dir ${TRALVIC_SLICE_OUT} ${abs}
      DEPENDS ${abs}
      COMMENT "slice2cpp ${name}.ice"
      VERBATIM)
    list(APPEND sources ${cpp})
  endforeach()
  set(${out_var} ${${out_var}} ${sources} PARENT_SCOPE)
endfunction()
