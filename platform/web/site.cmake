# Lays out the page's site folder from the files as they were made:
#   cmake -DPROGRAM=DIR -DSITE=DIR -DFILES=a,b,... -DTEMPLATES=DIR -P site.cmake
# Each file of FILES is copied from PROGRAM to SITE under a name that carries
# the start of its content's SHA-256 ("kltt.js" as "kltt.1a2b3c4d5e6f.js"),
# except the web app manifest and its icon, whose names browsers keep. Then
# index.html (from index.html.in) names those files, kltt-set.json gives
# the set's name and each file's name as made and here, and sw.js (from sw.js.in) holds every file of the set with its whole
# SHA-256 and a set name that changes with any of them. Files of an earlier
# set are removed from SITE.
cmake_minimum_required(VERSION 3.21)
string(REPLACE "," ";" files "${FILES}")
set(plain_names manifest.webmanifest kltt.svg)
file(MAKE_DIRECTORY ${SITE})
set(kept index.html sw.js kltt-set.json)
set(names_json "")
set(sw_list "")
set(all "")
foreach(f ${files})
  file(SHA256 ${PROGRAM}/${f} h)
  string(SUBSTRING "${h}" 0 12 short)
  if(f IN_LIST plain_names)
    set(name ${f})
  else()
    string(REGEX REPLACE "^([^.]*)\\.(.*)$" "\\1.${short}.\\2" name "${f}")
  endif()
  file(COPY_FILE ${PROGRAM}/${f} ${SITE}/${name} ONLY_IF_DIFFERENT)
  list(APPEND kept ${name})
  string(MAKE_C_IDENTIFIER "${f}" id)
  set(KLTT_FILE_${id} ${name})
  if(names_json)
    string(APPEND names_json ",")
  endif()
  string(APPEND names_json "\"${f}\":\"${name}\"")
  string(APPEND sw_list "  ['./${name}', '${h}'],\n")
  string(APPEND all "${h}")
endforeach()
set(KLTT_FILES_JSON "{${names_json}}")

# The page first: its own hash is part of the set's name. Its set name is
# that of the files it names (written in before the page's own hash is
# known).
string(SHA256 files_stamp "${all}")
string(SUBSTRING "${files_stamp}" 0 16 KLTT_SET)
configure_file(${TEMPLATES}/index.html.in ${SITE}/index.html @ONLY)
file(SHA256 ${SITE}/index.html page_hash)
string(PREPEND sw_list "  ['./', '${page_hash}'],\n")
set(KLTT_SET_FILES "${sw_list}")
configure_file(${TEMPLATES}/sw.js.in ${SITE}/sw.js @ONLY)
file(WRITE ${SITE}/kltt-set.json "{\"set\":\"${KLTT_SET}\",\"files\":${KLTT_FILES_JSON}}\n")

file(GLOB present RELATIVE ${SITE} ${SITE}/*)
foreach(f ${present})
  if(NOT f IN_LIST kept)
    file(REMOVE ${SITE}/${f})
  endif()
endforeach()
