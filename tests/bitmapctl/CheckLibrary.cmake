# Dotwren is shipped on its own: it may need Qt Core and Gui and the system
# libraries, nothing of the program, and it must not export the GBK and font
# helpers it carries inside (the program has its own copies of those symbols).
# Run as: cmake -DLIBRARY=<path of libDotwren.so> -P CheckLibrary.cmake
execute_process(COMMAND readelf -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]+\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE ".*\\[([^]]+)\\].*" "\\1" lib "${entry}")
  if(NOT lib MATCHES "^(libQt6Core|libQt6Gui|libstdc\\+\\+|libm|libgcc_s|libc|ld-linux[-_a-z0-9]*)\\.so")
    message(FATAL_ERROR "Dotwren needs ${lib}")
  endif()
endforeach()
execute_process(COMMAND nm -D -C --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols)
if(symbols MATCHES "temvora::Gbk|temvora::FontMapper")
  message(FATAL_ERROR "Dotwren exports the helpers it carries inside")
endif()
if(NOT symbols MATCHES "temvora::Dotwren::ConvTTF2IMCDOT")
  message(FATAL_ERROR "Dotwren does not export its interface")
endif()
