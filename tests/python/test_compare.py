"""lenta.compare against lenta-cli compare: the same rows, and the same refusal."""

import os

import numpy
import pytest

import lenta
from conftest import EXAMPLE, cli, csv_rows

CALIBRATION = os.path.join(os.path.dirname(EXAMPLE), "calibration.csv")


def cli_form(table):
    """The table's rows as lenta-cli writes them."""
    rows = []
    for i in range(len(table["km"])):
        rows.append({
            "km": f"{table['km'][i]:.3f}",
            "time": table["time"][i],
            "other_time": table["other_time"][i],
            **{k: f"{table[k][i]:.1f}".replace("-0.0", "0.0")
               for k in ("speed_kmh", "other_speed_kmh", "elapsed_s", "other_elapsed_s", "delta_s")},
        })
    return rows


@pytest.mark.parametrize("options, args", [
    ({}, []),
    ({"other_start_km": 3, "step": 0.5}, ["--other-start-km", "3", "--step", "0.5"]),
    ({"start_km": "202.313", "down": True, "other_start_km": 0}, ["--start-km", "202.313", "--down",
                                                                  "--other-start-km", "0"]),
    ({"calibration": CALIBRATION, "other_calibration": [(0.0, 3.0)]},
     ["--calibration", CALIBRATION, "--other-calibration", "ONE_POINT"]),
])
def test_the_table_is_that_of_the_cli(options, args, tmp_path):
    one_point = tmp_path / "one.csv"
    one_point.write_text("distance_m,km\n0,3\n")
    args = [str(one_point) if a == "ONE_POINT" else a for a in args]
    run = lenta.load(EXAMPLE)
    table = lenta.compare(run, run, **options)
    assert list(table) == ["km", "time", "other_time", "speed_kmh", "other_speed_kmh", "elapsed_s",
                           "other_elapsed_s", "delta_s"]
    assert table["delta_s"].dtype == numpy.float64
    assert cli_form(table) == csv_rows(cli("compare", EXAMPLE, EXAMPLE, *args)[0])


def test_the_same_run_twice_loses_nothing_and_runs_apart_are_refused():
    run = lenta.load(EXAMPLE)
    assert not numpy.any(lenta.compare(run, run)["delta_s"])
    with pytest.raises(lenta.Error, match="no kilometre in common"):
        lenta.compare(run, run, other_start_km=300)
    with pytest.raises(ValueError):
        lenta.compare(run, run, step=0)
