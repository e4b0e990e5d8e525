; Vek-BBS 2.00 node configuration for the demo node.
; A local run: the sysop is the caller, at the console.
BBSTYPE LOCAL
SYSOPFIRST Demo
SYSOPLAST Sysop
BBSNAME The Demo Node BBS
STATUS ON
COLOR
MAXTIME 60
