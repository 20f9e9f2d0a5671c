"""Events of many recordings on a Dask cluster.

The paths are cut into batches; each batch is one task, which reads its
recordings with one ``lenta.events_many`` call on a worker. The paths must
name the same files on every worker (a shared file system); a limits file
is read here, once, and sent along with the tasks. Every worker needs the
module itself (the ``python3-lenta`` package): the workers are asked first,
and those that cannot import it are named in a ``WorkerImportError``.

    >>> from distributed import Client
    >>> client = Client("tcp://scheduler:8786")
    >>> events, errors = lenta.dask.events(paths, limits="limits.csv")
    >>> events.groupby("kind").duration_s.sum().compute()

``python3 -m lenta.dask events --scheduler tcp://HOST:PORT GLOB... -o FILE``
writes the events of all the runs as one CSV (or JSON lines) file.
"""

import builtins
import os
import types

import dask
import dask.dataframe
import numpy
import pandas

import lenta

__all__ = ["events", "events_table", "summary", "summary_table", "event_meta", "summary_meta", "error_meta",
           "WorkerImportError"]

BATCH = 250


def event_meta(review=None):
    """An empty frame with the columns and types of the events; with a
    review (a path), those of reviewed events."""
    return pandas.DataFrame(lenta.events_many([], review=review)[0])


def summary_meta(review=None):
    """An empty frame with the columns and types of the summaries; with a
    review (a path), those of reviewed ones."""
    return pandas.DataFrame(lenta.summary_many([], review=review)[0])


def _a_review(options):
    """One review of the call, for the columns: the review, or the first
    of a list of them."""
    review = options.get("review")
    if review is not None and not _is_path(review):
        review = next((r for r in review if r is not None), None)
    return review


def error_meta():
    """An empty frame with the columns and types of the failed recordings."""
    return pandas.DataFrame(lenta.events_many([])[1])


def _is_path(value):
    return isinstance(value, (str, bytes, os.PathLike))


def _batches(paths, batch):
    if batch < 1:
        raise ValueError("batch needs at least one path")
    if _is_path(paths):
        raise TypeError(f"paths needs a list of paths, not one {type(paths).__name__}; put it in a list: [path]")
    listed = []
    for i, path in enumerate(paths):
        if not _is_path(path):
            raise TypeError(f"paths[{i}] needs a path (str, bytes or os.PathLike), not {type(path).__name__}")
        listed.append(os.fspath(path))
    return [listed[i:i + batch] for i in range(0, len(listed), batch)]


def _cut(paths, batch, options):
    """The batches of the paths, each with its options: a list of reviews,
    one for each path, is cut with the paths."""
    batches = _batches(paths, batch)
    review = options.get("review")
    if review is None or _is_path(review):
        return [(b, options) for b in batches]
    reviews = list(review)
    count = sum(map(len, batches))
    if len(reviews) != count:
        raise ValueError(f"review has {'fewer' if len(reviews) < count else 'more'} items than paths")
    cut, at = [], 0
    for b in batches:
        cut.append((b, dict(options, review=reviews[at:at + len(b)])))
        at += len(b)
    return cut


def _shipped(options):
    """The options as a task takes them: a limits file read here, so that
    the workers need not see it."""
    limits = options.get("limits")
    if limits is not None and not isinstance(limits, lenta.Limits):
        if not _is_path(limits):
            raise TypeError("limits needs a lenta.Limits or the path of a limits file (str, bytes or os.PathLike), "
                            f"not {type(limits).__name__}")
        options = dict(options, limits=lenta.read_limits(limits))
    return options


class WorkerImportError(ImportError):
    """Workers of the cluster that cannot import lenta; ``workers`` maps
    each one's address to the reason."""

    def __init__(self, message, workers):
        super().__init__(message)
        self.workers = workers


def _import_lenta():
    try:
        import lenta._lenta  # noqa: F401
    except Exception as e:  # noqa: BLE001 (any failure to import is the answer)
        return f"{type(e).__name__}: {e}"
    return None


# The check goes to the workers by value, as a function of __main__ does:
# one of lenta.dask would need lenta to be unpickled there.
_import_lenta = types.FunctionType(_import_lenta.__code__, {"__builtins__": builtins, "__name__": "__main__"},
                                   "_import_lenta")


def _check_workers(client):
    """Raises WorkerImportError naming the workers that cannot import
    lenta: a task sent to one of them is never done, so the call would wait
    for ever."""
    answers = client.run(_import_lenta, on_error="return")
    failing = {address: answer if isinstance(answer, str) else f"{type(answer).__name__}: {answer}"
               for address, answer in sorted(answers.items()) if answer is not None}
    if not failing:
        return
    names = {address: info.get("name") for address, info in client.scheduler_info()["workers"].items()}
    listed = ", ".join(address if names.get(address) in (None, address) else f"{address} ({names[address]})"
                       for address in failing)
    reasons = "; ".join(sorted(set(failing.values())))
    raise WorkerImportError(f"lenta cannot be imported on {len(failing)} of {len(answers)} workers, {listed}: "
                            f"{reasons}. Every worker needs the module (the python3-lenta package).", failing)


def _cluster_client(client):
    """The client the frames will be computed on: the one given, else the
    current client of distributed when there is one."""
    if client is not None:
        return client
    try:
        import distributed
    except ImportError:
        return None
    try:
        return distributed.Client.current()
    except ValueError:
        return None


# What a task calls on its batch, by the table asked for.
_MANY = {"events": lenta.events_many, "summary": lenta.summary_many}
_TABLE = {"events": lenta.events_table, "summary": lenta.summary_table}


def _frames_of_batch(table, paths, options):
    rows, errors = _MANY[table](paths, **options)
    return pandas.DataFrame(rows), pandas.DataFrame(errors)


def _text_of_batch(table, paths, options):
    text, errors = _TABLE[table](paths, header=False, **options)
    return text, list(zip(errors["recording"], errors["line"].tolist(), errors["message"]))


def _frames(table, meta, paths, batch, client, options):
    batches = _cut(paths, batch, options)
    cluster = _cluster_client(client)
    if cluster is not None:
        _check_workers(cluster)
    parts = [dask.delayed(_frames_of_batch)(table, b, o) for b, o in batches]
    rows = dask.dataframe.from_delayed([p[0] for p in parts], meta=meta, verify_meta=False)
    failed = dask.dataframe.from_delayed([p[1] for p in parts], meta=error_meta(), verify_meta=False)
    if client is not None:
        rows, failed = client.persist([rows, failed])
    return rows, failed


def events(paths, batch=BATCH, client=None, jobs=1, **options):
    """The events of the recordings as two Dask DataFrames, (events, errors),
    in the order of the paths; their columns are those of
    ``lenta.events_many``, and ``options`` are its own (limits, stop_speed,
    gap_min, ...). One task per batch of paths reads them with ``jobs``
    threads.

    Both frames come from the same tasks: ``dask.compute(events, errors)``
    reads each recording once. With a ``client`` they are persisted on its
    cluster at once; without one they compute where Dask's default
    scheduler does."""
    return _frames("events", event_meta(_a_review(options)), paths, batch, client, _shipped(dict(options, jobs=jobs)))


def summary(paths, batch=BATCH, client=None, jobs=1, **options):
    """A summary row for each recording, as ``events`` gives the events:
    (summary, errors), the columns of ``lenta.summary_many``."""
    return _frames("summary", summary_meta(_a_review(options)), paths, batch, client,
                   _shipped(dict(options, jobs=jobs)))


def _texts(table, paths, format, batch, client, jobs, options):
    """The batches' texts, the arguments and the workers checked at the
    call, before the first is asked for."""
    options = _shipped(dict(options, jobs=jobs, format=format))
    batches = _cut(paths, batch, options)
    if client is None:
        return (_text_of_batch(table, b, o) for b, o in batches)
    _check_workers(client)
    return _texts_on(client, table, batches)


def _texts_on(client, table, batches):
    futures = client.map(_text_of_batch, [table] * len(batches), [b for b, _ in batches], [o for _, o in batches],
                         pure=False)
    try:
        for future in futures:
            yield future.result()
    finally:
        client.cancel(futures)


def events_table(paths, format="csv", batch=BATCH, client=None, jobs=1, **options):
    """Yields, in the order of the paths, each batch's events as the bytes
    ``lenta-cli events`` writes (without the CSV header) and its failed
    recordings as (recording, line, message); line 0 belongs to none.
    On the client's cluster, or in this process without one."""
    return _texts("events", paths, format, batch, client, jobs, options)


def summary_table(paths, format="csv", batch=BATCH, client=None, jobs=1, **options):
    """The same for the rows of ``lenta-cli summary``."""
    return _texts("summary", paths, format, batch, client, jobs, options)
