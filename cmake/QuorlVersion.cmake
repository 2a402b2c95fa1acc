# The product's version and release date: the one place they are written.
# The module's vendor version, the about picture, quorl-host --version and the
# release archives all take them from here (tools/artwork reads this file too).
set(QUORL_VERSION 1.0.1)
set(QUORL_RELEASE_DATE 2026-12-13)
