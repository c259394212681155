#!/usr/bin/env bash
# A stand-in for the launcher of a Scilab 5 (bin/scilab or bin/scilab-cli of Scilab 5.1 to 5.5),
# for running qmhost against a Scilab 5 without one. Its command line is Scilab 5's: the arguments
# that both 5.1.1's and 5.5.2's launchers know, and no -quit; an unknown argument prints the usage
# and exits with 0, running nothing. -e CODE or -f FILE (the last one given) runs at start, after
# which Scilab stays at its prompt, also after an error: the code runs in real Scilab 6
# (scilab-cli -nwni, without -quit), where exit ends Scilab with 0 as in Scilab 5. The library that
# loader5.sce hands addinter is never loaded: its interface functions are the stand-ins of
# standins.sce over the Scilab 6 gateway of the folder QM5_GATEWAY6 (holding loader.sce).
set -u
here=$(cd "$(dirname "$0")" && pwd)

usage() {
  echo "Usage:"
  echo "scilab <arguments>"
  echo "scilab-cli <arguments>"
  echo " "
  echo "  Possible arguments are:"
  echo "  -e Instruction  : execute the scilab instruction given in Instruction argument."
  echo "  -f File         : execute the scilab script given in File argument."
  echo "  -nb             : do not display Scilab loading on start."
  echo "  -nwni           : start Scilab without the GUI, graphic and help features (batch mode)."
  echo "  (and -display, -d, -l, -mem, -ns, -nouserstartup, -nw, -nogui, -version, --texmacs)"
  exit
}

code=""
while [[ $# -gt 0 ]]; do
  case $1 in
    -nogui | -version | -ns | -nb | -nouserstartup | -nw | -nwni | --texmacs) ;;
    -display | -d | -l | -mem) shift ;;
    -e) code=${2-}; shift ;;
    # As Scilab 5 builds it, in single quotes.
    -f) code="exec('${2-}', -1)"; shift ;;
    *)
      echo "Unknown argument: $1"
      echo ""
      usage
      ;;
  esac
  shift
done

[[ -n ${QM5_GATEWAY6-} ]] || { echo "scilab5.sh: QM5_GATEWAY6 must name the Scilab 6 gateway's folder" >&2; exit 2; }
exec scilab-cli -nwni -nb -e "exec(\"$QM5_GATEWAY6/loader.sce\", -1); exec(\"$here/standins.sce\", -1); $code"
