#!/usr/bin/env python3
"""A stand-in for zarnova-checkout: writes every line the app sends to LOG, answers a "show" as
SCENARIO says, and on the end of its input writes "EOF" to LOG and leaves.

    fake-checkout-helper.py SCENARIO LOG"""
import json
import os
import signal
import sys

scenario, log_path = sys.argv[1], sys.argv[2]


def log(text):
    with open(log_path, "a", encoding="utf-8") as log_file:
        log_file.write(text + "\n")


def answer(event):
    print(json.dumps(event), flush=True)


for line in sys.stdin:
    log(line.strip())
    show = json.loads(line).get("show")
    if show is None:
        continue
    finished = {"finished": {"id": show["id"], "success": True}}
    if scenario == "pays-twice":
        answer(finished)
        answer(finished)
    elif scenario == "closes":
        answer({"finished": {"id": show["id"], "success": False}})
    elif scenario == "exits":
        sys.exit(3)
    elif scenario == "is-killed":
        os.kill(os.getpid(), signal.SIGKILL)
    elif scenario == "answers-another-sheet":
        answer({"finished": {"id": "00000000-0000-0000-0000-000000000001", "success": True}})
    elif scenario == "garbles-then-pays":
        print("not json {", flush=True)
        answer(finished)
log("EOF")
