"""Writes the small DXF drawings of the CAD tests into the folder given as the first argument."""
import sys
import ezdxf

LONG = "Long note " * 40  # more than one 250-character chunk


def fill(doc, chinese):
    msp = doc.modelspace()
    msp.add_text(chinese, dxfattribs={"height": 2.5, "layer": "Notes"}).set_placement((1.5, 2))
    msp.add_text("%%c50", dxfattribs={"height": 3}).set_placement((10, 0))
    msp.add_text("  spaced  ", dxfattribs={"height": 1}).set_placement((0.1, 1e-7))
    if doc.dxfversion > "AC1009":
        msp.add_mtext("{\\fArial|b0;AB}\\PSecond line", dxfattribs={"char_height": 2}).set_location((20, 20))
        msp.add_mtext(LONG, dxfattribs={"char_height": 1}).set_location((0, 40))
    block = doc.blocks.new("TITLE")
    block.add_text("Inside block").set_placement((0, 0))
    block.add_attdef("OWNER", (0, -5), dxfattribs={"height": 2})
    ref = msp.add_blockref("TITLE", (100, 100))
    ref.add_auto_attribs({"OWNER": "Someone"})
    dim = msp.add_linear_dim(base=(0, 10), p1=(0, 0), p2=(30, 0), dimstyle="EZDXF")
    dim.render()
    doc.layout("Layout1").add_text("On paper").set_placement((5, 5))


def main(folder):
    for version, name, codepage in [
        ("R12", "r12", None),
        ("R2000", "r2000_gbk", "gbk"),
        ("R2007", "r2007", None),
        ("R2018", "r2018", None),
    ]:
        doc = ezdxf.new(version, setup=True)
        if codepage:
            doc.encoding = codepage
        fill(doc, "中文标注" if codepage or version >= "R2007" else "Plain R12")
        doc.saveas(f"{folder}/{name}.dxf")


if __name__ == "__main__":
    main(sys.argv[1])
