#!/bin/sh
# The strip of an installation with --strip (and so of the packages): as Debian strips its
# programs, without the compilers' .comment and .note sections, which lintian asks for.
exec strip --remove-section=.comment --remove-section=.note "$@"
