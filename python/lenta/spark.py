"""Events of many recordings under Spark, through DataFrame.mapInPandas.

Over the rows of ``spark.read.format("binaryFile")`` (the recordings' bytes
travel with the rows, so the executors need no shared file system), or of
any DataFrame with a ``path`` column that names files the executors see:

    >>> files = spark.read.format("binaryFile").load("runs/*.txt")
    >>> events = files.select("path", "content").mapInPandas(
    ...     lenta.spark.map_events, lenta.spark.EVENT_SCHEMA)

Each batch of rows is one ``lenta.events_many`` call. Options go in with
functools.partial (a limits file as ``lenta.read_limits(...)``, which
travels with the function).
"""

import pandas

import lenta

__all__ = ["EVENT_SCHEMA", "ERROR_SCHEMA", "map_events", "map_errors"]

EVENT_SCHEMA = ("recording string, kind string, start_time string, end_time string, duration_s long, "
                "start_km double, end_km double, start_m float, end_m float, max_speed_kmh float, "
                "limit_kmh double, detail string")
ERROR_SCHEMA = "recording string, line long, message string"


def _each_batch(batches, options):
    for rows in batches:
        data = list(rows["content"]) if "content" in rows else None
        yield lenta.events_many(list(rows["path"]), data=data, **options)


def map_events(batches, **options):
    """The events of each batch's recordings, a pandas DataFrame a batch."""
    for table, _ in _each_batch(batches, options):
        yield pandas.DataFrame(table)


def map_errors(batches, **options):
    """The recordings of each batch that failed to load, with the message."""
    for _, errors in _each_batch(batches, options):
        yield pandas.DataFrame(errors)
