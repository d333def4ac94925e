"""Writes the drawings of the CAD PDF tests into the folder given as the first argument."""
import sys
import ezdxf

A3 = (420, 297)


def frame(msp, x, y, w=A3[0], h=A3[1]):
    msp.add_lwpolyline([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], close=True)


def frames(folder):
    """Two A3 sheets side by side, each with a title; a few marks outside."""
    doc = ezdxf.new("R2010")
    doc.layers.add("Notes", color=3)
    msp = doc.modelspace()
    for i, (x, title) in enumerate([(500, "RIGHT SHEET"), (0, "LEFT SHEET")]):
        frame(msp, x, 0)
        msp.add_text(title, dxfattribs={"height": 10, "layer": "Notes"}).set_placement((x + 20, 20))
        for k in range(20):
            msp.add_line((x + 30 + k * 5, 100), (x + 30 + k * 5, 200))
    msp.add_line((0, -20), (5, -20))
    doc.saveas(f"{folder}/frames.dxf")
    # the same sheets with a legend larger than the sheets' content beside them
    for k in range(60):
        msp.add_text(f"L{k}", dxfattribs={"height": 5}).set_placement((1000, k * 8))
    doc.saveas(f"{folder}/legend.dxf")


def hatches(folder):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    hatch = msp.add_hatch(color=1)
    hatch.paths.add_polyline_path([(0, 0), (100, 0), (100, 100), (0, 100)], is_closed=True, flags=1)
    hatch.paths.add_polyline_path([(30, 30), (70, 30), (70, 70), (30, 70)], is_closed=True, flags=16)
    msp.add_line((0, 0), (200, 0), dxfattribs={"color": 7, "true_color": 0xFFFFFF})
    msp.add_line((0, 10), (200, 10), dxfattribs={"color": 3})
    doc.saveas(f"{folder}/hatches.dxf")


def blocks(folder):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    loop = doc.blocks.new("LOOP")
    loop.add_line((0, 0), (10, 0))
    loop.add_blockref("LOOP", (20, 0))
    msp.add_blockref("LOOP", (0, 0))
    # a chain 40 deep: each level draws a line and inserts the next
    for level in range(40):
        block = doc.blocks.new(f"D{level}")
        block.add_line((0, 0), (1, 0))
        if level + 1 < 40:
            block.add_blockref(f"D{level + 1}", (0, 1))
    msp.add_blockref("D0", (100, 0))
    # a rotated, scaled insert of a block with a text, coloured by block
    tag = doc.blocks.new("TAG", base_point=(5, 5))
    tag.add_text("BLOCK TEXT", dxfattribs={"height": 2, "color": 0}).set_placement((5, 5))
    msp.add_blockref("TAG", (300, 300), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 90, "color": 5})
    doc.saveas(f"{folder}/blocks.dxf")


def many_glyphs(folder):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    chars = "".join(chr(0x4E00 + i) for i in range(300))
    for row in range(10):
        msp.add_text(chars[row * 30:(row + 1) * 30], dxfattribs={"height": 5}).set_placement((0, -row * 10))
    doc.saveas(f"{folder}/glyphs300.dxf")


def gbk(folder):
    doc = ezdxf.new("R2000")
    doc.encoding = "gbk"
    msp = doc.modelspace()
    msp.add_text("中文标注", dxfattribs={"height": 5}).set_placement((0, 0))
    msp.add_line((0, -5), (50, -5))
    doc.saveas(f"{folder}/gbk_r2000.dxf")


def empty(folder):
    ezdxf.new("R2010").saveas(f"{folder}/empty.dxf")


def missing(folder):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_text("\u0F00\u0F01", dxfattribs={"height": 5}).set_placement((0, 0))
    doc.saveas(f"{folder}/missing.dxf")


def exploding(folder):
    """100 levels of blocks, each inserting the next 10 times: 10^100 lines once expanded."""
    doc = ezdxf.new("R2010")
    for level in reversed(range(100)):
        block = doc.blocks.new(f"E{level}")
        block.add_line((0, 0), (1, 1))
        if level + 1 < 100:
            for k in range(10):
                block.add_blockref(f"E{level + 1}", (k * 2, 0))
    doc.modelspace().add_blockref("E0", (0, 0))
    doc.saveas(f"{folder}/exploding.dxf")


if __name__ == "__main__":
    out = sys.argv[1]
    for make in (frames, hatches, blocks, many_glyphs, gbk, empty, missing, exploding):
        make(out)
