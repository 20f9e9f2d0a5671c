"""python3 -m lenta.dask events [--scheduler ADDRESS] GLOB... [-o FILE]

Writes the events of every recording the globs name, in the order of the
globs (each glob's files sorted by name), as one CSV or JSON lines file:
the bytes ``lenta-cli events`` writes for the same files. A recording that
fails is reported on standard error as FILE:LINE: MESSAGE and the others go
on; the exit status is then 1.
"""

import argparse
import glob
import os
import sys
import tempfile

import lenta
import lenta.dask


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
    events = commands.add_parser("events", help="the events of the recordings as one table")
    events.add_argument("recordings", nargs="+", metavar="GLOB")
    events.add_argument("--scheduler", help="the address of the cluster's scheduler, tcp://HOST:PORT "
                        "(default: this process, on threads)")
    events.add_argument("-o", "--output", default="-", help="the file to write (default: standard output)")
    events.add_argument("--format", choices=["csv", "jsonl"],
                        help="csv or jsonl (default: by the output's extension, else csv)")
    events.add_argument("--batch", type=int, default=lenta.dask.BATCH, help="recordings in one task")
    events.add_argument("--jobs", type=int, default=1, help="threads of one task")
    events.add_argument("--limits", help="a limits file, read here and sent to the workers")
    events.add_argument("--start-km", default="0")
    events.add_argument("--down", action="store_true")
    events.add_argument("--stop-speed", type=float, default=1.0)
    events.add_argument("--stop-min", type=int, default=10)
    events.add_argument("--aux-fall", type=float, default=0.5)
    events.add_argument("--margin", type=float, default=0.0)
    events.add_argument("--overspeed-min", type=int, default=0)
    return parser


def _report(recording, line, message):
    where = f"{recording}:{line}" if line > 0 else recording
    sys.stderr.write(f"{where}: {message}\n")


class _Output:
    """The output file, written whole or not at all: the bytes go to a
    temporary file beside it that takes its name once complete."""

    def __init__(self, path):
        self.path = path
        if path == "-":
            self.file = sys.stdout.buffer
            self.temporary = None
            return
        folder = os.path.dirname(os.path.abspath(path))
        self.file = tempfile.NamedTemporaryFile(dir=folder, prefix=".lenta-tmp-", delete=False)
        self.temporary = self.file.name

    def commit(self):
        self.file.flush()
        if self.temporary:
            os.fchmod(self.file.fileno(), 0o666 & ~_umask())
            self.file.close()
            os.replace(self.temporary, self.path)
            self.temporary = None

    def discard(self):
        if self.temporary:
            self.file.close()
            os.unlink(self.temporary)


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


def _events(args):
    fmt = args.format or ("jsonl" if args.output.endswith(".jsonl") else "csv")
    paths = _paths(args.recordings)
    if args.output != "-" and _replaces_input(args.output, paths):
        sys.stderr.write(f"{args.output}: the output would replace the recording.\n")
        return 1
    options = dict(start_km=args.start_km, down=args.down, stop_speed=args.stop_speed, stop_min=args.stop_min,
                   aux_fall=args.aux_fall, margin=args.margin, overspeed_min=args.overspeed_min)
    if args.limits:
        try:
            options["limits"] = lenta.read_limits(args.limits)
        except lenta.LoadError as e:
            sys.stderr.write(f"{e}\n")
            return 1
    # The header, and the options checked before anything is sent.
    header, _ = lenta.events_table([], format=fmt, **options)
    client = None
    if args.scheduler:
        import distributed

        client = distributed.Client(args.scheduler)
    status = 0
    output = _Output(args.output)
    try:
        output.file.write(header)
        for text, failures in lenta.dask.events_table(paths, format=fmt, batch=args.batch, client=client,
                                                      jobs=args.jobs, **options):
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


def main(argv=None):
    args = _parser().parse_args(argv)
    try:
        return _events(args)
    except (ValueError, lenta.Error) as e:
        sys.stderr.write(f"python3 -m lenta.dask: {e}\n")
        return 2


if __name__ == "__main__":
    sys.exit(main())
