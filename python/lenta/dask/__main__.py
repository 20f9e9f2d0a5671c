"""python3 -m lenta.dask events|summary [--scheduler ADDRESS] GLOB... [-o FILE]

Writes the events (or a summary row) of every recording the globs name, in
the order of the globs (each glob's files sorted by name), as one CSV or
JSON lines file: the bytes ``lenta-cli events`` (or ``summary``) writes for
the same files. A recording that
fails is reported on standard error as FILE:LINE: MESSAGE and the others go
on; the exit status is then 1.
"""

import argparse
import glob
import os
import stat
import sys
import tempfile

import lenta
import lenta.dask
from lenta._lenta import _reading_defaults as _DEFAULTS


def _paths(patterns):
    """The files of each glob, sorted; a glob that matches nothing stands
    for itself, as in a shell, so that its failure is reported."""
    paths = []
    for pattern in patterns:
        found = sorted(glob.glob(pattern, recursive=True))
        paths.extend(found if found else [pattern])
    return paths


def _parser():
    parser = argparse.ArgumentParser(prog="python3 -m lenta.dask", description=__doc__.split("\n\n")[1])
    commands = parser.add_subparsers(dest="command", required=True)
    for name, text in [("events", "the events of the recordings as one table"),
                       ("summary", "a row of figures for each recording")]:
        _add_table_options(commands.add_parser(name, help=text))
    return parser


def _add_table_options(command):
    command.add_argument("recordings", nargs="+", metavar="GLOB",
                         help="recordings, each glob's files in the order of their names")
    command.add_argument("--scheduler", metavar="ADDRESS", help="the address of the cluster's scheduler, "
                         "tcp://HOST:PORT (default: this process, on threads)")
    command.add_argument("-o", "--output", default="-", metavar="FILE",
                         help="the file to write (default: standard output)")
    command.add_argument("--format", choices=["csv", "jsonl"],
                         help="csv or jsonl, one JSON object a line (default: by the output's extension, else csv)")
    command.add_argument("--batch", type=int, default=lenta.dask.BATCH, metavar="N",
                         help=f"recordings in one task (default {lenta.dask.BATCH})")
    command.add_argument("--jobs", type=int, default=1, metavar="N", help="threads of one task (default 1)")
    command.add_argument("--limits", metavar="FILE", help="CSV of from_km,to_km,limit_kmh[,colour] (or the same "
                         "with ';' and decimal commas), read here and sent to the workers")
    command.add_argument("--start-km", metavar="X",
                         help=f"kilometre at the start of each run (default {_DEFAULTS['start_km']})")
    command.add_argument("--down", action="store_true", default=None, help="kilometres count down along the run")
    command.add_argument("--calibration", metavar="FILE", help="the true kilometre: CSV of sample,km, time,km or "
                         "distance_m,km (or the same with ';' and decimal commas)")
    command.add_argument("--review", metavar="FILE", help="the review of the recording (lenta-cli report): events "
                         "gain its verdict and comment columns, summary its counts of confirmed, dismissed, "
                         "unjudged and stale verdicts; its start km, direction, thresholds, limits and "
                         "calibration serve where the command line gives none")
    command.add_argument("--stop-speed", type=float, metavar="KMH",
                         help=f"slower is standing (default {_DEFAULTS['stop_speed']})")
    command.add_argument("--stop-min", type=int, metavar="S",
                         help=f"shortest stop, seconds (default {_DEFAULTS['stop_min']})")
    command.add_argument("--aux-fall", type=float, metavar="F",
                         help=f"smallest fall, steps of the auxiliary scale (default {_DEFAULTS['aux_fall']})")
    command.add_argument("--margin", type=float, metavar="KMH",
                         help=f"allowed over the limit (default {_DEFAULTS['margin']})")
    command.add_argument("--overspeed-min", type=int, metavar="S",
                         help=f"shortest overspeed, seconds (default {_DEFAULTS['overspeed_min']})")
    command.add_argument("--gap-min", type=int, metavar="S",
                         help="longest step between two samples that is no gap, seconds "
                         f"(default {_DEFAULTS['gap_min']})")


def _report(recording, line, message):
    where = f"{recording}:{line}" if line > 0 else recording
    sys.stderr.write(f"{where}: {message}\n")


class _Output:
    """The output as lenta-cli writes it: "-" is standard output, a FIFO or
    a character device is written as it stands, and a file is written whole
    or not at all, its bytes going to a temporary file beside it (beside a
    link's target) that takes its name once complete."""

    def __init__(self, path):
        self.temporary = None
        if path == "-":
            self.file = sys.stdout.buffer
            return
        try:
            mode = os.stat(path).st_mode
        except FileNotFoundError:
            mode = 0
        if stat.S_ISFIFO(mode) or stat.S_ISCHR(mode):
            self.file = open(path, "wb")
            return
        if mode and not stat.S_ISREG(mode):
            raise OSError(f"{path}: the output is not a regular file")
        self.path = os.path.realpath(path)
        self.file = tempfile.NamedTemporaryFile(dir=os.path.dirname(self.path), prefix=".lenta-tmp-", delete=False)
        self.temporary = self.file.name

    def commit(self):
        self.file.flush()
        if self.temporary:
            os.fchmod(self.file.fileno(), 0o666 & ~_umask())
            self.file.close()
            os.replace(self.temporary, self.path)
            self.temporary = None
        elif self.file is not sys.stdout.buffer:
            self.file.close()

    def discard(self):
        if self.temporary:
            self.file.close()
            os.unlink(self.temporary)


def _format(output, named):
    """The format --format names, else the one the output's extension names
    (csv for standard output, a device and a name without one); another
    extension is refused."""
    if named:
        return named
    name = os.path.basename(output)
    if output == "-" or "." not in name.lstrip("."):
        return "csv"
    try:
        if not stat.S_ISREG(os.stat(output).st_mode):
            return "csv"
    except OSError:
        pass
    extension = name.rsplit(".", 1)[1].lower()
    if extension not in ("csv", "jsonl"):
        raise _UsageError(f"{output}: .{name.rsplit('.', 1)[1]} is none of the formats (csv, jsonl); "
                          "name one with --format")
    return extension


class _UsageError(Exception):
    pass


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def _replaces_input(output, paths):
    try:
        target = os.stat(output)
    except OSError:
        return None
    for path in paths:
        try:
            found = os.stat(path)
        except OSError:
            continue
        if (found.st_dev, found.st_ino) == (target.st_dev, target.st_ino):
            return path
    return None


def _table(args):
    fmt = _format(args.output, args.format)
    paths = _paths(args.recordings)
    if args.output != "-":
        for read, what in [(paths, "the recording"), ([args.limits] if args.limits else [], "the limits file"),
                           ([args.calibration] if args.calibration else [], "the calibration file"),
                           ([args.review] if args.review else [], "the review")]:
            if _replaces_input(args.output, read):
                sys.stderr.write(f"{args.output}: the output would replace {what}.\n")
                return 1
    # Only the options given, so that the review's settings serve for the rest.
    given = dict(start_km=args.start_km, down=args.down, stop_speed=args.stop_speed, stop_min=args.stop_min,
                 aux_fall=args.aux_fall, margin=args.margin, overspeed_min=args.overspeed_min,
                 gap_min=args.gap_min, calibration=args.calibration, review=args.review)
    options = {key: value for key, value in given.items() if value is not None}
    if args.limits:
        try:
            options["limits"] = lenta.read_limits(args.limits)
        except lenta.LoadError as e:
            sys.stderr.write(f"{e}\n")
            return 1
    # The header, and the options checked before anything is sent.
    whole, batches = ((lenta.events_table, lenta.dask.events_table) if args.command == "events" else
                      (lenta.summary_table, lenta.dask.summary_table))
    header, _ = whole([], format=fmt, **options)
    if args.batch < 1:
        raise _UsageError("--batch needs at least one recording")
    output = _Output(args.output)
    client = None
    status = 0
    try:
        if args.scheduler:
            import distributed

            client = distributed.Client(args.scheduler)
        output.file.write(header)
        for text, failures in batches(paths, format=fmt, batch=args.batch, client=client, jobs=args.jobs,
                                      **options):
            output.file.write(text)
            for failure in failures:
                _report(*failure)
                status = 1
        output.commit()
    except BaseException:
        output.discard()
        raise
    finally:
        if client is not None:
            client.close()
    return status


_KEYWORDS = ["start_km", "down", "stop_speed", "stop_min", "aux_fall", "margin", "overspeed_min", "gap_min",
             "calibration", "review", "limits", "batch"]


def _as_option(message):
    """A message of the module on a keyword, as the command's option."""
    for keyword in _KEYWORDS:
        if message.startswith(keyword + " "):
            return "--" + keyword.replace("_", "-") + message[len(keyword):]
    return message


def main(argv=None):
    parser = _parser()
    args = parser.parse_args(argv)
    try:
        return _table(args)
    except _UsageError as e:
        parser.error(str(e))
    except ValueError as e:
        parser.error(_as_option(str(e)))
    except lenta.Error as e:
        sys.stderr.write(f"{e}\n")
        return 1
    except (OSError, ImportError) as e:
        sys.stderr.write(f"python3 -m lenta.dask: {e}\n")
        return 1


if __name__ == "__main__":
    sys.exit(main())
