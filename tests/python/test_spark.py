"""lenta.spark under Spark's local[*] master, where pyspark is importable
(Debian has no package of it, so on a plain Debian machine this skips)."""

import functools

import pytest

import lenta
import lenta.spark
from conftest import LIMITS, event_texts

pyspark = pytest.importorskip(
    "pyspark", reason="pyspark is not importable here (Debian has no package of it); lenta.spark is untested")


@pytest.fixture(scope="module")
def spark():
    from pyspark.sql import SparkSession

    session = (SparkSession.builder.master("local[*]").appName("lenta-test")
               .config("spark.driver.host", "127.0.0.1").config("spark.driver.bindAddress", "127.0.0.1")
               .config("spark.ui.enabled", "false").getOrCreate())
    try:
        yield session
    finally:
        session.stop()


def rows_by_recording(columns):
    """The rows of each recording, in run order."""
    rows = {}
    for i, recording in enumerate(columns["recording"]):
        rows.setdefault(recording, []).append(event_texts(columns, i))
    return rows


def test_map_in_pandas_over_binary_files_and_over_paths(spark, generated):
    limits = lenta.read_limits(LIMITS)
    expected, _ = lenta.events_many(generated, limits=limits)
    expected = rows_by_recording(expected)
    map_events = functools.partial(lenta.spark.map_events, limits=limits)

    files = spark.read.format("binaryFile").load(generated)
    found = files.select("path", "content").mapInPandas(map_events, lenta.spark.EVENT_SCHEMA).toPandas()
    by_uri = rows_by_recording({name: found[name].to_numpy() for name in found.columns})
    assert {uri.removeprefix("file:"): rows for uri, rows in by_uri.items()} == expected

    paths = spark.createDataFrame([(p,) for p in generated], "path string")
    found = paths.mapInPandas(map_events, lenta.spark.EVENT_SCHEMA).toPandas()
    assert rows_by_recording({name: found[name].to_numpy() for name in found.columns}) == expected
    missing = spark.createDataFrame([("/nonexistent/run.txt",)], "path string")
    errors = missing.mapInPandas(lenta.spark.map_errors, lenta.spark.ERROR_SCHEMA).toPandas()
    assert errors.message.tolist() == ["File not found."]
