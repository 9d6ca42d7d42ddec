#!/bin/sh
# need.sh WHAT PROGRAM PACKAGE...
# Makes sure PROGRAM is on the machine for WHAT (a make target): when it is
# missing and this runs as root with apt-get, the Debian PACKAGEs are
# installed; otherwise it says how to install them and fails.
what=$1 program=$2
shift 2
command -v "$program" >/dev/null 2>&1 && exit 0
if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "$what: needs $program (as root: apt-get install $*)" >&2
    exit 1
fi
echo "$what: installing $* ..."
export DEBIAN_FRONTEND=noninteractive
apt="apt-get -o DPkg::Lock::Timeout=900 -y -q"
$apt install "$@" >/dev/null 2>&1 || { $apt update >/dev/null 2>&1 && $apt install "$@" >/dev/null 2>&1; }
if ! command -v "$program" >/dev/null 2>&1; then
    echo "$what: could not install $* (try: apt-get install $*)" >&2
    exit 1
fi
