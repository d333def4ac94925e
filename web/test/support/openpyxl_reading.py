"""What python3-openpyxl reads of each workbook named on the command line, as JSON on stdout:
per sheet the frozen pane, the custom column widths, and the bold and solid-filled cells."""
import json
import sys

import openpyxl
from openpyxl.utils.cell import column_index_from_string, coordinate_from_string


def rgb(colour):
    if colour is None or colour.type != 'rgb' or not isinstance(colour.rgb, str):
        return None
    return '#' + colour.rgb[-6:].upper()


def sheet_reading(sheet):
    freeze = [0, 0]
    if sheet.freeze_panes:
        column, row = coordinate_from_string(sheet.freeze_panes)
        freeze = [row - 1, column_index_from_string(column) - 1]
    columns = [[dim.min - 1, dim.width] for dim in sheet.column_dimensions.values() if dim.customWidth and dim.min]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if not cell.has_style:
                continue
            fill = rgb(cell.fill.fgColor) if cell.fill.fill_type == 'solid' else None
            if cell.font.b or fill:
                cells[cell.coordinate] = {'bold': bool(cell.font.b), 'fill': fill}
    return {'freeze': freeze, 'columns': columns, 'cells': cells}


readings = {}
for path in sys.argv[1:]:
    try:
        book = openpyxl.load_workbook(path)
    except Exception as error:  # an encrypted package is a compound file openpyxl cannot open
        readings[path] = {'error': type(error).__name__}
        continue
    readings[path] = {'sheets': {sheet.title: sheet_reading(sheet) for sheet in book.worksheets}}
json.dump(readings, sys.stdout)
