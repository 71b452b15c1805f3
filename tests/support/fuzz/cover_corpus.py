#!/usr/bin/env python3
"""Adds to a fuzz target's corpus the fewest scratch inputs that reach the most code edges the
corpus does not reach yet, at most LIMIT of them, greedily: each round takes the input that adds
the most edges (the smaller one on a tie). Reads the control file of a libFuzzer merge run
(-merge=1 -use_counters=0 -merge_control_file=FILE) over the corpus and the scratch folders.
Files land named by the SHA-1 of their bytes, as libFuzzer names them.

    cover_corpus.py CONTROL_FILE CORPUS_FOLDER LIMIT

Prints: inputs added, edges reached, edges reached by all inputs.
"""
import hashlib
import os
import shutil
import sys


def main():
    control, corpus, limit = sys.argv[1], os.path.realpath(sys.argv[2]), int(sys.argv[3])
    lines = open(control).read().split('\n')
    count = int(lines[0])
    files = lines[2:2 + count]
    edges, sizes = {}, {}
    for line in lines[2 + count:]:
        parts = line.split()
        if len(parts) >= 2 and parts[0] == 'COV':
            edges[int(parts[1])] = set(parts[2:])
        elif len(parts) == 3 and parts[0] == 'STARTED':
            sizes[int(parts[1])] = int(parts[2])
    kept = {i for i in range(count) if os.path.dirname(os.path.realpath(files[i])) == corpus}
    reached = set().union(*(edges.get(i, set()) for i in kept))
    everything = set().union(reached, *edges.values())
    gains = {i: edges.get(i, set()) - reached for i in range(count) if i not in kept}
    added = 0
    while added < limit and gains:
        best = max(gains, key=lambda i: (len(gains[i]), -sizes.get(i, 0)))
        gained = gains.pop(best)
        if not gained:
            break
        reached |= gained
        for i in gains:
            gains[i] -= gained
        with open(files[best], 'rb') as source:
            data = source.read()
        target = os.path.join(corpus, hashlib.sha1(data).hexdigest())
        if not os.path.exists(target):
            with open(target, 'wb') as out:
                out.write(data)
            added += 1
    print(added, len(reached), len(everything))


if __name__ == '__main__':
    main()
