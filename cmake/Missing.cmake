# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Something optional that is not installed: a build goes on without what
# needs it and says so; in CI (which installs everything, tools/setup)
# configuring fails instead, so that nothing goes untested unnoticed.
#
#   twfilter_missing(<why> <what is left out>)
function(twfilter_missing why consequence)
  if(DEFINED ENV{CI})
    message(FATAL_ERROR "${why}")
  endif()
  message(WARNING "${why}: ${consequence}")
endfunction()
