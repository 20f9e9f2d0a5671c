"""lenta: recorded runs of a vehicle, their events, statistics and charts.

    >>> import lenta
    >>> run = lenta.load("examples/run.txt")
    >>> run.speed_kmh            # float32, a view of the run's samples
    >>> events = run.events(limits="examples/limits.csv")
    >>> run.events(calibration="examples/calibration.csv")  # true kilometres
    >>> table, errors = lenta.events_many(paths, jobs=0)
    >>> lenta.to_pandas(table)
    >>> lenta.compare(run, lenta.load("other.txt"), step=0.5)   # time lost by km
    >>> lenta.compare(run, other, calibration="main.csv", other_calibration="other.csv")

The columns and rows are those of ``lenta-cli export``, ``events`` and
``info``, ``lenta.compare`` the table of ``lenta-cli compare``; ``run.render()``
draws the chart of ``lenta-cli render``. Where lenta-cli takes
``--calibration FILE``, the module takes ``calibration=``: a path, or
(place, km) pairs whose place is a sample number (int, counted from 0 as
the run's arrays are), a time of day "HH:MM:SS" (str) or a recorded distance
in metres (float).
"""

from ._lenta import (
    Error,
    Limits,
    LoadError,
    Run,
    __version__,
    compare,
    events_many,
    events_table,
    summary_many,
    summary_table,
    load,
    loads,
    read_limits,
)

__all__ = [
    "Error",
    "Limits",
    "LoadError",
    "Run",
    "__version__",
    "compare",
    "events_many",
    "events_table",
    "summary_many",
    "summary_table",
    "load",
    "loads",
    "read_limits",
    "to_pandas",
]


def to_pandas(table):
    """A pandas DataFrame of a dict of columns (events, summaries, errors)
    or of a Run's samples, in the same order."""
    import pandas

    if isinstance(table, Run):
        table = table.columns()
    return pandas.DataFrame(table, columns=list(table))
