# gdb script of scripts/fault-sweep.sh: runs the program until the kill
# point KILL_AT names (a function; with KILL_AFTER=1, once it has returned),
# then kills it as SIGKILL would, and says whether the point was reached.
import os

import gdb

function = os.environ["KILL_AT"]
after = os.environ.get("KILL_AFTER") == "1"
gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("set breakpoint pending on")
gdb.execute("handle SIGPIPE nostop noprint pass")
bp = gdb.Breakpoint(function, internal=True)
gdb.execute("run")
if gdb.selected_inferior().pid != 0 and bp.hit_count > 0:
    bp.enabled = False
    if after:
        gdb.execute("finish")
    if gdb.selected_inferior().pid != 0:
        print("KILLPOINT LANDED " + function + (" (returned)" if after else ""))
        gdb.execute("kill")
else:
    print("KILLPOINT MISSED " + function)
