/*
 * Triangulates the document's shapes, then reads the triangles back as flat parts. The two
 * functions meet only in the document: meshing stores its triangles on the faces that the
 * document's shapes share, so mesh_document must run before collect_model, which skips faces
 * without triangles.
 */
#include "model_builder.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Precision.hxx>
#include <Quantity_ColorRGBA.hxx>
#include <RWMesh_FaceIterator.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XCAFPrs_DocumentExplorer.hxx>

#include <cmath>

namespace step2glb {
namespace {

// Faces without a colour of their own: a light grey.
const Quantity_ColorRGBA kDefaultColor(Quantity_Color(200 / 255.0, 200 / 255.0, 200 / 255.0, Quantity_TOC_sRGB));

// A null or unnamed label gives an empty name, which the GLB writer leaves out.
std::string label_name(const TDF_Label& label) {
  Handle(TDataStd_Name) name;
  if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), name)) return {};
  return TCollection_AsciiString(name->Get()).ToCString();  // UTF-8
}

Color linear_color(const Quantity_ColorRGBA& rgba) {
  const Quantity_Color& c = rgba.GetRGB();  // stored as linear RGB
  return {static_cast<float>(c.Red()), static_cast<float>(c.Green()), static_cast<float>(c.Blue()), rgba.Alpha()};
}

// Appends the face's nodes as vertices of its own, even along edges shared with a neighbour, so
// each face keeps its own normals there and sharp edges stay sharp.
void add_face(RWMesh_FaceIterator& face, Model& model, MeshPart& part) {
  const std::uint32_t material = model.material_for(linear_color(face.HasFaceColor() ? face.FaceColor() : kDefaultColor));
  // Must be taken before the nodes are appended, as it is the part's index of this face's first
  // node.
  const auto first = static_cast<std::uint32_t>(part.vertex_count());
  for (int i = face.NodeLower(); i <= face.NodeUpper(); ++i) {
    gp_Pnt p = face.NodeTransformed(i);
    gp_Dir n = face.NormalTransformed(i);
    part.positions.insert(part.positions.end(), {float(p.X()), float(p.Y()), float(p.Z())});
    part.normals.insert(part.normals.end(), {float(n.X()), float(n.Y()), float(n.Z())});
  }
  auto& indices = part.primitive_for(material).indices;
  for (int t = face.ElemLower(); t <= face.ElemUpper(); ++t) {
    // TriangleOriented swaps corners on a reversed face, so the winding agrees with the outward
    // side.
    int a, b, c;
    face.TriangleOriented(t).Get(a, b, c);
    // Face nodes count from NodeLower, the part's vertices from 0: with first = 24 and NodeLower =
    // 1, node 3 becomes 24 + 3 - 1 = 26.
    for (int node : {a, b, c}) indices.push_back(first + static_cast<std::uint32_t>(node - face.NodeLower()));
  }
}

}  // namespace

bool mesh_document(const Handle(TDocStd_Document)& document, ProgressReporter& progress) {
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  TDF_LabelSequence roots;
  shapes->GetFreeShapes(roots);
  TopoDS_Compound all;
  BRep_Builder builder;
  builder.MakeCompound(all);
  // One compound lets a single box measure the whole model and a single mesher run cover it; it
  // refers to the same faces, not to copies.
  for (const TDF_Label& root : roots) builder.Add(all, XCAFDoc_ShapeTool::GetShape(root));

  Bnd_Box box;
  BRepBndLib::Add(all, box);
  if (box.IsVoid()) return false;

  IMeshTools_Parameters parameters;
  // SquareExtent is the squared diagonal: a box of 300 x 400 x 0 has the diagonal 500 and so a
  // deflection of about 0.5. The lower bound keeps a tiny model from asking for a tolerance near
  // zero.
  parameters.Deflection = std::max(0.001 * std::sqrt(box.SquareExtent()), Precision::Confusion());
  parameters.Angle = 0.5;
  parameters.InParallel = true;
  progress.start("mesh");
  // The constructor itself does the meshing.
  BRepMesh_IncrementalMesh mesher(all, parameters, progress.range());
  progress.finish();
  return true;
}

Model collect_model(const Handle(TDocStd_Document)& document) {
  Model model;
  // A shape placed three times is visited three times, each with its own location, and yields
  // three parts with separate coordinates.
  for (XCAFPrs_DocumentExplorer it(document, XCAFPrs_DocumentExplorerFlags_OnlyLeafNodes); it.More(); it.Next()) {
    const XCAFPrs_DocumentNode& node = it.Current();
    MeshPart part;
    part.name = label_name(node.RefLabel);
    // The node's style supplies the colour for faces that have none of their own; the default grey
    // is used only when that is missing too.
    for (RWMesh_FaceIterator face(node.RefLabel, node.Location, true, node.Style); face.More(); face.Next()) {
      if (!face.IsEmptyMesh() && face.NbTriangles() > 0) add_face(face, model, part);
    }
    if (!part.primitives.empty()) model.parts.push_back(std::move(part));
  }
  return model;
}

}  // namespace step2glb
