// The transforms of the dewarping: 4 x 4 row-major matrices applied to
// column vectors (M * v), and the pipeline that composes a view's world,
// camera and orthographic transforms.
#pragma once

#include "Video/fisheye/fish_types.h"

struct Vector3f {
    float x = 0, y = 0, z = 0;
    Vector3f() = default;
    Vector3f(float a, float b, float c) : x(a), y(b), z(c) {}
    // Right-handed: x cross y gives z. Swapping the operands flips the sign, which
    // InitCameraTransform depends on.
    Vector3f Cross(const Vector3f& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    Vector3f& Normalize();
};

// w starts at 0, which makes a translation pass the vector by; set it to 1 for a point that should
// move.
struct Vector4f {
    float x = 0, y = 0, z = 0, w = 0;
};

class Matrix4f {
public:
    // Row first, then column; a translation sits in column 3.
    float m[4][4];

    // The rotation helpers rely on starting from the identity.
    Matrix4f() { InitIdentity(); }
    void InitIdentity();
    Matrix4f operator*(const Matrix4f& r) const;
    Vector4f operator*(const Vector4f& v) const;

    void InitScaleTransform(float x, float y, float z);
    void InitTranslationTransform(float x, float y, float z);
    // Rz(c) * Ry(b) * Rx(a), degrees.
    void InitRotateTransform(float a, float b, float c);
    // Rx(a) * Ry(b) * Rz(c), degrees.
    void InitRotateTransformRE(float a, float b, float c);
    void InitCameraTransform(const Vector3f& target, const Vector3f& up);
    void InitOrthoProjTransform(const ztOrthoProjInfo_S& p);
};

// Holds the settings of one view. The setters just store values, and the Get...Trans methods do
// the computing, so settings may come in whatever order before them.
class Pipeline {
public:
    void Scale(float x, float y, float z) { m_scale = {x, y, z}; }
    void Scale(float s) { Scale(s, s, s); }
    void WorldPos(float x, float y, float z) { m_worldPos = {x, y, z}; }
    // Degrees about the x, y and z axes, applied in that order.
    void Rotate(float x, float y, float z) { m_rotation = {x, y, z}; }
    void SetPerspectiveProj(const ztPersProjInfo& p) { m_persProj = p; }
    void SetOrthographicProj(const ztOrthoProjInfo_S& p) { m_orthoProj = p; }
    // target is a direction and need not have length 1; it is normalized when the view matrix is
    // built.
    void SetCamera(const Vector3f& pos, const Vector3f& target, const Vector3f& up)
    {
        m_camera.pos = pos;
        m_camera.target = target;
        m_camera.up = up;
    }
    const ztOrthoProjInfo_S& Ortho() const { return m_orthoProj; }
    const Vector3f& GetRotation() const { return m_rotation; }
    const Vector3f& GetScale() const { return m_scale; }

    // Translation * Rotation * Scale.
    const Matrix4f& GetWorldTrans();
    // Camera(target, up) * Translation(-position).
    const Matrix4f& GetViewTrans();
    // Ortho * View * World.
    const Matrix4f& GetWVOrthoPTrans();

private:
    Vector3f m_scale{1, 1, 1};
    Vector3f m_worldPos;
    Vector3f m_rotation;
    ztPersProjInfo m_persProj{};
    ztOrthoProjInfo_S m_orthoProj{};
    struct {
        Vector3f pos;
        // With these defaults and a zero position the view transform is the identity.
        Vector3f target{0, 0, 1};
        Vector3f up{0, 1, 0};
    } m_camera;
    // Results of the last computation. References returned earlier point here, so they show new
    // values after the next call.
    Matrix4f m_world, m_view, m_wvo;
};
