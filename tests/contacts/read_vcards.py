#!/usr/bin/python3
"""Reads a vCard file with python3-vobject, a reader independent of ours, and prints what it
found as JSON: one object per card, labels joined to their values through the item groups."""
import hashlib
import json
import sys

import vobject


def labels(card):
    found = {}
    for label in card.contents.get("x-ablabel", []):
        if label.group:
            found[label.group] = label.value
    return found


def labelled(card, name, by_group):
    return [[by_group.get(item.group, ""), item.value, item.params.get("TYPE", [])]
            for item in card.contents.get(name, [])]


def main(path):
    with open(path, encoding="utf-8", newline="") as source:
        text = source.read()
    cards = []
    for card in vobject.readComponents(text):
        by_group = labels(card)
        entry = {
            "uid": card.uid.value if "uid" in card.contents else None,
            "fn": card.fn.value if "fn" in card.contents else None,
            "org": card.org.value[0] if "org" in card.contents else None,
            "showas": card.contents["x-abshowas"][0].value if "x-abshowas" in card.contents else None,
            "tel": labelled(card, "tel", by_group),
            "email": labelled(card, "email", by_group),
            "url": labelled(card, "url", by_group),
            "note": card.note.value if "note" in card.contents else None,
            "adr": [],
        }
        country_codes = {item.group: item.value for item in card.contents.get("x-abadr", []) if item.group}
        for adr in card.contents.get("adr", []):
            a = adr.value
            entry["adr"].append([by_group.get(adr.group, ""),
                                 {"street": a.street, "city": a.city, "region": a.region,
                                  "code": a.code, "country": a.country},
                                 country_codes.get(adr.group)])
        if "photo" in card.contents:
            photo = card.photo.value
            if isinstance(photo, str):  # a link to a picture, not the picture
                photo = photo.encode()
            entry["photo_bytes"] = len(photo)
            entry["photo_sha256"] = hashlib.sha256(photo).hexdigest()
        cards.append(entry)
    json.dump(cards, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
