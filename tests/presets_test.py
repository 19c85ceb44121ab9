#!/usr/bin/env python3
"""Checks that the test command runs every tested preset, and only presets that exist: a tested
preset is a configure preset of CMakePresets.json that is not hidden and inherits, directly or
through other presets, the hidden base `tested`. The test command names its presets when given
--presets. Warnings are errors in every tested preset, and in no other.
Usage: presets_test.py CMakePresets.json TEST_COMMAND"""
import json
import subprocess
import sys

presets = {preset["name"]: preset for preset in json.load(open(sys.argv[1]))["configurePresets"]}


def bases(name):
    """Every preset the named one inherits, directly or not."""
    inherits = presets[name].get("inherits", [])
    direct = [inherits] if isinstance(inherits, str) else inherits
    return set(direct).union(*(bases(base) for base in direct))


def setting(name, variable):
    """The cache variable as the named preset sets it, itself or through what it inherits, first
    base first, as CMake reads it."""
    own = presets[name].get("cacheVariables", {})
    if variable in own:
        return own[variable]
    inherits = presets[name].get("inherits", [])
    for base in [inherits] if isinstance(inherits, str) else inherits:
        if (value := setting(base, variable)) is not None:
            return value
    return None


tested = {name for name, preset in presets.items() if not preset.get("hidden") and "tested" in bases(name)}
run = subprocess.run([sys.argv[2], "--presets"], capture_output=True, text=True, check=True).stdout.split()
print("tested presets:", " ".join(sorted(tested)))
print("run by the test command:", " ".join(run))
failures = [f"{name}: a tested preset that the test command does not run" for name in sorted(tested - set(run))]
failures += [f"{name}: run by the test command, but no tested preset" for name in run if name not in tested]
failures += [f"{name}: run twice by the test command" for name in set(run) if run.count(name) > 1]
for name, preset in presets.items():
    errors = setting(name, "CMAKE_COMPILE_WARNING_AS_ERROR") == "ON"
    if not preset.get("hidden") and errors != (name in tested):
        failures.append(f"{name}: warnings {'are' if errors else 'are not'} errors, but it is {'not ' if errors else ''}a tested preset")
if failures or not tested:
    sys.exit("FAIL: " + ("; ".join(failures) or "no tested preset in " + sys.argv[1]))
