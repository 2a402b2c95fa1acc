# The product's version and release date: the one place they are written.
# The module's vendor version, the about picture, quorl-host --version and the
# release archives all take them from here (tools/artwork and tools/release.sh
# read this file too).
set(QUORL_VERSION 1.0.1)
set(QUORL_RELEASE_DATE 2026-12-13)

# Hosts compare the vendor version as one number: 1.0.1 is 1010.
string(REPLACE "." ";" QUORL_VERSION_PARTS ${QUORL_VERSION})
list(GET QUORL_VERSION_PARTS 0 QUORL_VERSION_MAJOR)
list(GET QUORL_VERSION_PARTS 1 QUORL_VERSION_MINOR)
list(GET QUORL_VERSION_PARTS 2 QUORL_VERSION_PATCH)
math(EXPR QUORL_VENDOR_VERSION "${QUORL_VERSION_MAJOR} * 1000 + ${QUORL_VERSION_MINOR} * 100 + ${QUORL_VERSION_PATCH} * 10")
