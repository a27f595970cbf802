"""The benchmark harness behind bench/run-benchmarks.py.

Three stages, each in its own modules, joined only by plain data:
- measuring (measure.py for the probe and the QtTest benchmarks, apps.py for
  the real applications, machine.py for the machine) runs processes and
  returns raw figures, which can be saved as JSON and rendered again later;
- computing (compute.py) turns the raw figures into ratios, shares and
  verdicts against the targets;
- rendering (render.py) writes the results file.
The functions that instructions are attributed to are named once, in
symbols.py, and looked up in the built binaries before anything runs.
"""
