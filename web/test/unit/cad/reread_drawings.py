"""Re-reads edited drawings with ezdxf: reads a JSON list of {original, edited, handles} on
standard input and prints, per pair, whether both read with the same entities, the audit
findings of each, and the text each handle now holds."""
import json
import sys
from collections import Counter

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode


def entity_types(doc):
    return Counter(e.dxftype() for e in doc.entitydb.values())


def text_of(entity):
    kind = entity.dxftype()
    if kind == "MTEXT":
        value = entity.text
    else:
        value = entity.dxf.get("text", "")
    return decode_dxf_unicode(value)


def findings(doc):
    auditor = doc.audit()
    return sorted(f"{e.code}" for e in auditor.errors)


def check(pair):
    try:
        before = ezdxf.readfile(pair["original"])
    except Exception as error:  # an outside drawing ezdxf itself cannot read proves nothing
        return {"originalUnreadable": str(error)}
    after = ezdxf.readfile(pair["edited"])
    return {
        "sameEntities": entity_types(before) == entity_types(after),
        "findingsBefore": findings(before),
        "findingsAfter": findings(after),
        "texts": {h: text_of(after.entitydb[h]) if h in after.entitydb else None for h in pair["handles"]},
    }


print(json.dumps([check(p) for p in json.load(sys.stdin)], ensure_ascii=False))
