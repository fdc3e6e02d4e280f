# The manual and the Debian changelog name the version that project() sets, so
# that a new version cannot ship with an old one in its documents.
#   cmake -DSOURCE=<source folder> -DVERSION=<major.minor.patch> -P CheckVersion.cmake
string(REGEX MATCH "^[0-9]+\\.[0-9]+" short "${VERSION}")

file(STRINGS "${SOURCE}/man/kivo.6" title REGEX "^\\.TH ")
if(NOT title MATCHES "\"kivo ${short}\"")
  message(FATAL_ERROR "man/kivo.6 should name \"kivo ${short}\" in its .TH line: ${title}")
endif()

file(STRINGS "${SOURCE}/packaging/changelog" entries REGEX "^kivo \\(")
list(GET entries 0 latest)
if(NOT latest MATCHES "^kivo \\(${VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog should begin with version ${VERSION}: ${latest}")
endif()
