# cmake -DINPUT=file -DOUTPUT=header -DNAME=kName -P EmbedText.cmake (zel_embed_text in the top
# CMakeLists.txt runs it): writes a header that holds the file's text as a std::string_view
# constant in namespace zel::embedded.
foreach(arg INPUT OUTPUT NAME)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "EmbedText.cmake needs -D${arg}=")
  endif()
endforeach()
file(READ "${INPUT}" text)
set(delimiter "zel_embedded")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's end )${delimiter}\"")
endif()
file(WRITE "${OUTPUT}" "// Written at build time from ${INPUT}: edit that file, not this one.
#pragma once

#include <string_view>

namespace zel::embedded {

inline constexpr std::string_view ${NAME} = R\"${delimiter}(${text})${delimiter}\";

}  // namespace zel::embedded
")
