# tralvic_slice2cpp(<out-var> <file.ice>...): runs slice2cpp on each definition
# file and appends the generated .cpp files to <out-var>. Headers land in
# ${CMAKE_BINARY_DIR}/generated/interfaces, included as "Name.h". A definition
# file includes the others of its folder by name (#include <Name.ice>) and Ice's
# own as <Ice/Name.ice>; the included files are tracked through a depfile, so a
# change to one regenerates every file that includes it.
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
    set(args -I${dir} -I${Ice_SLICE_DIR} --output-dir ${TRALVIC_SLICE_OUT} ${abs})
    add_custom_command(
      OUTPUT ${h} ${cpp}
      # slice2cpp names the bare "Name.h" as the depfile's target; Ninja
      # wants the output's full path there.
      COMMAND ${Ice_SLICE2CPP_EXECUTABLE} --depend --depend-file ${name}.d ${args}
      COMMAND sed -i "1s|^[^:]*:|${h}:|" ${name}.d
      COMMAND ${Ice_SLICE2CPP_EXECUTABLE} ${args}
      WORKING_DIRECTORY ${TRALVIC_SLICE_OUT}
      DEPFILE ${TRALVIC_SLICE_OUT}/${name}.d
      DEPENDS ${abs} ${Ice_SLICE2CPP_EXECUTABLE}
      COMMENT "slice2cpp ${name}.ice"
      VERBATIM)
    list(APPEND sources ${cpp})
  endforeach()
  set(${out_var} ${${out_var}} ${sources} PARENT_SCOPE)
endfunction()
