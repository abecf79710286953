# Writes the service worker from its template: the list of the page's files
# and a cache name that changes whenever any of them does. FILES: the
# site's files, "," between them.
string(REPLACE "," ";" files "${FILES}")
set(all "")
set(list "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND all "${h}")
  string(APPEND list "  './${f}',\n")
endforeach()
string(SHA256 stamp "${all}")
string(SUBSTRING "${stamp}" 0 16 KLTT_CACHE_STAMP)
set(KLTT_PAGE_FILES "${list}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
