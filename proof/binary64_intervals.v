(* Interval evaluation of a straight-line program of Flocq's binary64
   operations, proved to enclose every value the program takes on a range
   of its input, and a bisection of that range that Coq runs by computation.

   A claim about every binary64 x of a range, such as "every |x| <= b gives
   the binary32 result w", rests here on three facts.  The program's first
   step x2 = x*x is a nondecreasing function of |x| in every rounding
   direction, so x2 lies between the squares of the range's ends.  Each
   later step, an addition or a multiplication rounded in the same
   direction, is monotone in each operand (a product in the direction its
   other operand's sign gives), and so is the rounding itself, overflow
   included; so an interval operation that computes its ends from the
   operands' ends with the same Flocq operations (the four corners for a
   product) encloses every result, provided no operation in the box can be
   inf - inf or 0 * inf.  Where one can, the interval operation refuses,
   unless both operands are single values and the corner itself is NaN: then
   every result is NaN.  A result is so either "NaN throughout" or "numbers
   throughout", never a mixture, so a NaN claim is not proved where only
   some results are NaN.  Last, the conversion to binary32 is monotone too,
   so two ends that round to the same nonzero binary32 value w enclose only
   results that round to w.

   The values are compared as extended reals (xr below): a zero of either
   sign is 0, and an infinity is an infinity.  That loses nothing: the value
   of a sum or product of numbers depends only on their values (Flocq's
   Bplus_correct and Bmult_correct), and a claimed result is never a zero,
   whose sign the value would not give.  Where the enclosure is too
   wide, the range of x2 is split in two at a binary64 value mid, into
   [lo, mid] and [succ mid, hi]: no binary64 value lies strictly between
   mid and its successor, so the halves cover the range.

   The file is checked as it is; it knows nothing of the kernel. *)
From Coq Require Import ZArith Reals Lia Lra Psatz List Bool.
From Flocq Require Import Core.Core IEEE754.BinarySingleNaN IEEE754.Binary IEEE754.Bits.
Import ListNotations.
Local Open Scope R_scope.

(* Extended reals, ordered. *)
Inductive xr := XNinf | XFin (r : R) | XPinf.

Definition xle (a b : xr) : Prop :=
  match a, b with
  | XNinf, _ => True
  | _, XPinf => True
  | XFin r, XFin s => r <= s
  | _, _ => False
  end.

Lemma xle_refl : forall a, xle a a.
Proof. intros [|r|]; simpl; auto; lra. Qed.

Lemma xle_trans : forall a b c, xle a b -> xle b c -> xle a c.
Proof. intros [|r|] [|s|] [|t|]; simpl; auto; try tauto; lra. Qed.

Lemma xle_total : forall a b, xle a b \/ xle b a.
Proof. intros [|r|] [|s|]; simpl; auto. lra. Qed.

Lemma xle_top : forall a, xle a XPinf.
Proof. now intros [|r|]. Qed.

Lemma xle_bot : forall a, xle XNinf a.
Proof. now intros [|r|]. Qed.

Lemma xle_antisym : forall a b, xle a b -> xle b a -> a = b.
Proof. intros [|r|] [|s|]; simpl; try tauto; intros; f_equal; lra. Qed.

(* The value of a float, its rounding and its operations, as extended
   reals, for any format. *)
Section Format.

Variables prec emax : Z.
Context (Hprec : Prec_gt_0 prec) (Hmax : Prec_lt_emax prec emax).

Notation fexp := (SpecFloat.fexp prec emax).
Notation float := (binary_float prec emax).
Notation B2R := (B2R prec emax).
Notation is_nan := (is_nan prec emax).
Notation is_finite := (is_finite prec emax).
Notation Bsign := (Bsign prec emax).
Local Instance fexp_valid : Valid_exp fexp := FLT_exp_valid (SpecFloat.emin prec emax) prec.

Definition xv (x : float) : xr :=
  match x with
  | B754_infinity _ _ s => if s then XNinf else XPinf
  | _ => XFin (B2R x)
  end.

(* The largest finite value. *)
Definition maxf : R := bpow radix2 emax - bpow radix2 (emax - prec).

Definition xover (m : mode) (s : bool) : xr :=
  if overflow_to_inf m s then (if s then XNinf else XPinf) else XFin (if s then - maxf else maxf).

(* r rounded in direction m, as IEEE 754 rounds it: Flocq's rounding to the
   format, or the overflow value when that reaches 2^emax. *)
Definition xround (m : mode) (r : R) : xr :=
  if Rlt_bool (Rabs (round radix2 fexp (round_mode m) r)) (bpow radix2 emax)
  then XFin (round radix2 fexp (round_mode m) r) else xover m (Rlt_bool r 0).

Lemma maxf_pos : 0 < maxf.
Proof.
  unfold maxf. apply Rlt_Rminus, bpow_lt. unfold Prec_gt_0 in Hprec. lia.
Qed.

(* A value of the format below 2^emax in magnitude is at most maxf in
   magnitude. *)
Lemma format_bounded : forall f,
  generic_format radix2 fexp f -> Rabs f < bpow radix2 emax -> - maxf <= f <= maxf.
Proof.
  intros f Hf Hlt.
  assert (Hb : generic_format radix2 fexp (bpow radix2 emax)).
  { apply generic_format_bpow. unfold SpecFloat.fexp, SpecFloat.emin, Prec_gt_0, Prec_lt_emax in *. lia. }
  assert (Hp : pred radix2 fexp (bpow radix2 emax) = maxf).
  { rewrite pred_bpow. unfold maxf. f_equal. f_equal.
    unfold SpecFloat.fexp, SpecFloat.emin, Prec_gt_0, Prec_lt_emax in *. lia. }
  split.
  - assert (- f <= maxf).
    { rewrite <- Hp. apply (pred_ge_gt radix2 fexp (- f) (bpow radix2 emax)); [ now apply generic_format_opp | exact Hb | ].
      apply Rabs_lt_inv in Hlt. lra. }
    lra.
  - rewrite <- Hp. apply (pred_ge_gt radix2 fexp f (bpow radix2 emax)); [ exact Hf | exact Hb | ].
    apply Rabs_lt_inv in Hlt. lra.
Qed.

Lemma xround_mono : forall m r r', r <= r' -> xle (xround m r) (xround m r').
Proof.
  intros m r r' Hr. unfold xround.
  assert (Hf := round_le radix2 fexp (round_mode m) r r' Hr).
  set (f := round radix2 fexp (round_mode m) r) in *.
  set (f' := round radix2 fexp (round_mode m) r') in *.
  assert (Ff := generic_format_round radix2 fexp (round_mode m) r). fold f in Ff.
  assert (Ff' := generic_format_round radix2 fexp (round_mode m) r'). fold f' in Ff'.
  assert (S0 : forall u, u <= 0 -> round radix2 fexp (round_mode m) u <= 0).
  { intros u Hu. rewrite <- (round_0 radix2 fexp (round_mode m)). exact (round_le radix2 fexp (round_mode m) u 0 Hu). }
  assert (S1 : forall u, 0 <= u -> 0 <= round radix2 fexp (round_mode m) u).
  { intros u Hu. rewrite <- (round_0 radix2 fexp (round_mode m)). exact (round_le radix2 fexp (round_mode m) 0 u Hu). }
  assert (Hm := maxf_pos).
  assert (Hb := bpow_gt_0 radix2 emax).
  destruct (Rlt_bool_spec (Rabs f) (bpow radix2 emax)) as [H1|H1];
    destruct (Rlt_bool_spec (Rabs f') (bpow radix2 emax)) as [H2|H2].
  - exact Hf.
  - (* f' overflows upward: r' > 0 *)
    assert (B := format_bounded f Ff H1).
    assert (0 < r').
    { destruct (Rle_or_lt r' 0) as [H|H]; auto.
      assert (f' <= 0) by now apply S0. rewrite Rabs_left1 in H2 by lra.
      apply Rabs_lt_inv in H1. lra. }
    rewrite Rlt_bool_false by lra. unfold xover.
    destruct overflow_to_inf; simpl; lra.
  - (* f overflows downward: r < 0 *)
    assert (B := format_bounded f' Ff' H2).
    assert (r < 0).
    { destruct (Rle_or_lt 0 r) as [H|H]; auto.
      assert (0 <= f) by now apply S1. rewrite Rabs_pos_eq in H1 by lra.
      apply Rabs_lt_inv in H2. lra. }
    rewrite Rlt_bool_true by lra. unfold xover.
    destruct overflow_to_inf; simpl; lra.
  - destruct (Rlt_bool_spec r 0); destruct (Rlt_bool_spec r' 0); try lra.
    + apply xle_refl.
    + unfold xover. destruct (overflow_to_inf m true), (overflow_to_inf m false); simpl; lra.
    + apply xle_refl.
Qed.

Lemma xv_finite : forall x, is_finite x = true -> xv x = XFin (B2R x).
Proof. now intros [s|s|s pl H|s mx ex H]. Qed.

Lemma sign_nonneg : forall x, is_finite x = true -> Bsign x = false -> 0 <= B2R x.
Proof.
  intros [s|s|s pl H|s mx ex H] Hf Hs; simpl in *; try lra; try discriminate.
  subst. now apply F2R_ge_0.
Qed.

Lemma sign_nonpos : forall x, is_finite x = true -> Bsign x = true -> B2R x <= 0.
Proof.
  intros [s|s|s pl H|s mx ex H] Hf Hs; simpl in *; try lra; try discriminate.
  subst. now apply F2R_le_0.
Qed.

Lemma overflow_not_nan : forall x m s, B2FF prec emax x = binary_overflow prec emax m s -> is_nan x = false.
Proof.
  intros [s'|s'|s' pl H|s' mx ex H] m s; unfold binary_overflow, BinarySingleNaN.binary_overflow;
    destruct overflow_to_inf; simpl; easy.
Qed.

Lemma xv_overflow : forall x m s, B2FF prec emax x = binary_overflow prec emax m s -> xv x = xover m s.
Proof.
  intros [s'|s'|s' pl H|s' mx ex H] m s; unfold binary_overflow, BinarySingleNaN.binary_overflow, xover;
    destruct overflow_to_inf; simpl; intros E; try discriminate; injection E; intros; subst; try easy.
  f_equal. rewrite F2R_cond_Zopp.
  assert (E' : F2R (Float radix2 (Z.pos (Z.to_pos (2 ^ prec - 1))) (emax - prec)) = maxf).
  { unfold F2R, maxf. simpl. rewrite Z2Pos.id.
    - change (2 ^ prec)%Z with (Zpower radix2 prec).
      rewrite minus_IZR, IZR_Zpower by (unfold Prec_gt_0 in Hprec; lia).
      rewrite Rmult_minus_distr_r, Rmult_1_l, <- bpow_plus. f_equal. f_equal. ring.
    - assert (2 ^ 1 <= 2 ^ prec)%Z by (apply Z.pow_le_mono_r; unfold Prec_gt_0 in Hprec; lia). lia. }
  rewrite E'. now destruct s.
Qed.

(* An overflowing sum or product is not zero, so its sign is that of the
   operands' signs. *)
Lemma round_nonzero : forall m r,
  bpow radix2 emax <= Rabs (round radix2 fexp (round_mode m) r) -> r <> 0.
Proof.
  intros m r H E. subst. rewrite round_0, Rabs_R0 in H by auto with typeclass_instances.
  assert (Hb := bpow_gt_0 radix2 emax). lra.
Qed.

Definition xplus (m : mode) (a b : xr) : option xr :=
  match a, b with
  | XNinf, XPinf | XPinf, XNinf => None
  | XNinf, _ | _, XNinf => Some XNinf
  | XPinf, _ | _, XPinf => Some XPinf
  | XFin r, XFin s => Some (xround m (r + s))
  end.

(* inf * r, -inf * r, by the sign of r; 0 * inf is NaN. *)
Definition xinf_times (s : bool) (r : R) : option xr :=
  if Req_EM_T r 0 then None
  else Some (if xorb s (Rlt_bool r 0) then XNinf else XPinf).

Definition xmult (m : mode) (a b : xr) : option xr :=
  match a, b with
  | XFin r, XFin s => Some (xround m (r * s))
  | XFin r, XPinf | XPinf, XFin r => xinf_times false r
  | XFin r, XNinf | XNinf, XFin r => xinf_times true r
  | XPinf, XPinf | XNinf, XNinf => Some XPinf
  | XPinf, XNinf | XNinf, XPinf => Some XNinf
  end.

Lemma xplus_comm : forall m a b, xplus m a b = xplus m b a.
Proof. intros m [|r|] [|s|]; simpl; try reflexivity. now rewrite Rplus_comm. Qed.

Lemma xmult_comm : forall m a b, xmult m a b = xmult m b a.
Proof. intros m [|r|] [|s|]; simpl; try reflexivity. now rewrite Rmult_comm. Qed.

Lemma xplus_mono_l : forall m a a' b r r',
  xle a a' -> xplus m a b = Some r -> xplus m a' b = Some r' -> xle r r'.
Proof.
  intros m [|u|] [|u'|] [|v|] r r'; simpl; intros H E E'; try tauto; try discriminate;
    injection E; injection E'; intros; subst; simpl; auto using xle_top, xle_bot.
  apply xround_mono. lra.
Qed.

Lemma xplus_mono_r : forall m a b b' r r',
  xle b b' -> xplus m a b = Some r -> xplus m a b' = Some r' -> xle r r'.
Proof.
  intros m a b b' r r' H E E'. rewrite xplus_comm in E, E'. exact (xplus_mono_l m b b' a r r' H E E').
Qed.

Ltac xinf_cases :=
  unfold xinf_times in *;
  repeat match goal with
  | H : context [Req_EM_T ?u 0] |- _ => destruct (Req_EM_T u 0)
  | H : context [Rlt_bool ?u 0] |- _ => destruct (Rlt_bool_spec u 0)
  end; simpl in *; try discriminate.

(* With b >= 0, a product is nondecreasing in a; with b <= 0, nonincreasing. *)
Lemma xmult_mono_l : forall m a a' b r r', xle (XFin 0) b ->
  xle a a' -> xmult m a b = Some r -> xmult m a' b = Some r' -> xle r r'.
Proof.
  intros m [|u|] [|u'|] [|v|] r r' Hb; simpl in Hb; try tauto; simpl; intros H E E'; try tauto;
    xinf_cases; injection E; injection E'; intros; subst; simpl; auto using xle_top, xle_bot; try lra.
  apply xround_mono. now apply Rmult_le_compat_r.
Qed.

Lemma xmult_anti_l : forall m a a' b r r', xle b (XFin 0) ->
  xle a a' -> xmult m a b = Some r -> xmult m a' b = Some r' -> xle r' r.
Proof.
  intros m [|u|] [|u'|] [|v|] r r' Hb; simpl in Hb; try tauto; simpl; intros H E E'; try tauto;
    xinf_cases; injection E; injection E'; intros; subst; simpl; auto using xle_top, xle_bot; try lra.
  apply xround_mono. nra.
Qed.

Section Operations.

Variable nan2 : float -> float -> { x : float | is_nan x = true }.

Let Bplus := Bplus prec emax Hprec Hmax nan2.
Let Bmult := Bmult prec emax Hprec Hmax nan2.

(* The operation as the extended reals give it: NaN exactly when they give
   none, and otherwise their value. *)
Definition agrees (z : float) (v : option xr) : Prop :=
  match v with
  | None => is_nan z = true
  | Some r => is_nan z = false /\ xv z = r
  end.

Lemma Bplus_finite : forall m x y, is_finite x = true -> is_finite y = true ->
  agrees (Bplus m x y) (xplus m (xv x) (xv y)).
Proof.
  intros m x y Fx Fy. rewrite (xv_finite x Fx), (xv_finite y Fy). simpl. unfold xround.
  generalize (Bplus_correct prec emax Hprec Hmax nan2 m x y Fx Fy). fold Bplus.
  case Rlt_bool_spec; intros Hc H.
  - destruct H as [H1 [H2 _]]. rewrite (xv_finite _ H2), H1. split; [ | easy ].
    destruct (Bplus m x y); easy.
  - destruct H as [H1 H2]. split; [ now apply overflow_not_nan with m (Bsign x) | ].
    rewrite (xv_overflow _ _ _ H1). f_equal.
    assert (Z := round_nonzero m _ Hc).
    destruct (Bsign x) eqn:Sx.
    + assert (B2R x <= 0) by now apply sign_nonpos.
      assert (B2R y <= 0) by (apply sign_nonpos; auto; congruence).
      rewrite Rlt_bool_true; [ easy | lra ].
    + assert (0 <= B2R x) by now apply sign_nonneg.
      assert (0 <= B2R y) by (apply sign_nonneg; auto; congruence).
      rewrite Rlt_bool_false; [ easy | lra ].
Qed.

Lemma Bmult_finite : forall m x y, is_finite x = true -> is_finite y = true ->
  agrees (Bmult m x y) (xmult m (xv x) (xv y)).
Proof.
  intros m x y Fx Fy. rewrite (xv_finite x Fx), (xv_finite y Fy). simpl. unfold xround.
  generalize (Bmult_correct prec emax Hprec Hmax nan2 m x y). fold Bmult.
  case Rlt_bool_spec; intros Hc H.
  - destruct H as [H1 [H2 _]]. rewrite Fx, Fy in H2. rewrite (xv_finite _ H2), H1. split; [ | easy ].
    destruct (Bmult m x y); easy.
  - split; [ now apply overflow_not_nan with m (xorb (Bsign x) (Bsign y)) | ].
    rewrite (xv_overflow _ _ _ H). f_equal.
    assert (Z := round_nonzero m _ Hc).
    destruct (Bsign x) eqn:Sx, (Bsign y) eqn:Sy;
      generalize (sign_nonneg x Fx) (sign_nonpos x Fx) (sign_nonneg y Fy) (sign_nonpos y Fy);
      intros A B C D; simpl.
    + assert (B2R x <= 0) by auto. assert (B2R y <= 0) by auto.
      assert (B2R x * B2R y <> 0) by auto.
      rewrite Rlt_bool_false; [ easy | nra ].
    + assert (B2R x <= 0) by auto. assert (0 <= B2R y) by auto.
      assert (B2R x * B2R y <> 0) by auto.
      rewrite Rlt_bool_true; [ easy | nra ].
    + assert (0 <= B2R x) by auto. assert (B2R y <= 0) by auto.
      assert (B2R x * B2R y <> 0) by auto.
      rewrite Rlt_bool_true; [ easy | nra ].
    + assert (0 <= B2R x) by auto. assert (0 <= B2R y) by auto.
      assert (B2R x * B2R y <> 0) by auto.
      rewrite Rlt_bool_false; [ easy | nra ].
Qed.

Lemma finite_value : forall s mx ex H,
  B2R (B754_finite prec emax s mx ex H) <> 0 /\
  Rlt_bool (B2R (B754_finite prec emax s mx ex H)) 0 = s.
Proof.
  intros s mx ex H. destruct s; simpl.
  - assert (F2R (Float radix2 (Z.neg mx) ex) < 0) by now apply F2R_lt_0.
    split; [ lra | now apply Rlt_bool_true ].
  - assert (0 < F2R (Float radix2 (Z.pos mx) ex)) by now apply F2R_gt_0.
    split; [ lra | apply Rlt_bool_false; lra ].
Qed.

Ltac special_values :=
  repeat match goal with
  | |- context [Req_EM_T ?u 0] => destruct (Req_EM_T u 0)
  end;
  simpl; try match goal with
  | |- is_nan (build_nan _ _ _) = true => apply is_nan_build_nan
  | _ => idtac
  end; try easy.

Lemma Bplus_agrees : forall m x y, is_nan x = false -> is_nan y = false ->
  agrees (Bplus m x y) (xplus m (xv x) (xv y)).
Proof.
  intros m x y Nx Ny.
  destruct x as [sx|sx|sx plx Hx|sx mx ex Hx]; try discriminate;
    destruct y as [sy|sy|sy ply Hy|sy my ey Hy]; try discriminate;
    try (apply Bplus_finite; reflexivity);
    destruct sx; try destruct sy; unfold Bplus; simpl; special_values.
Qed.

Lemma Bmult_agrees : forall m x y, is_nan x = false -> is_nan y = false ->
  agrees (Bmult m x y) (xmult m (xv x) (xv y)).
Proof.
  intros m x y Nx Ny.
  destruct x as [sx|sx|sx plx Hx|sx mx ex Hx]; try discriminate;
    destruct y as [sy|sy|sy ply Hy|sy my ey Hy]; try discriminate;
    try (apply Bmult_finite; reflexivity);
    unfold xv, Bmult, xmult, xinf_times;
    try (destruct (finite_value sx mx ex Hx) as [Z S]);
    try (destruct (finite_value sy my ey Hy) as [Z S]);
    destruct sx; try destruct sy; simpl in *;
    repeat match goal with
    | |- context [Req_EM_T ?u 0] => destruct (Req_EM_T u 0); try contradiction
    end;
    try rewrite S; simpl; try apply is_nan_build_nan; try easy;
    try (destruct Rlt_bool; easy).
Qed.

Lemma Bplus_nan : forall m x y, is_nan x = true \/ is_nan y = true -> is_nan (Bplus m x y) = true.
Proof.
  intros m [sx|sx|sx plx Hx|sx mx ex Hx] [sy|sy|sy ply Hy|sy my ey Hy] [H|H]; try discriminate;
    unfold Bplus; simpl; try apply is_nan_build_nan; destruct sx; try destruct sy; simpl; easy.
Qed.

Lemma Bmult_nan : forall m x y, is_nan x = true \/ is_nan y = true -> is_nan (Bmult m x y) = true.
Proof.
  intros m [sx|sx|sx plx Hx|sx mx ex Hx] [sy|sy|sy ply Hy|sy my ey Hy] [H|H]; try discriminate;
    unfold Bmult; simpl; try apply is_nan_build_nan; destruct sx; try destruct sy; simpl; easy.
Qed.

End Operations.

(* A value of the format with nothing strictly between it and its
   successor. *)
Lemma succ_split : forall mid x, is_finite mid = true -> is_nan x = false ->
  xle (xv x) (xv mid) \/ xle (xv (Bsucc prec emax Hprec Hmax mid)) (xv x).
Proof.
  intros mid x Fm Nx. rewrite (xv_finite mid Fm).
  destruct (is_finite x) eqn:Fx.
  2: { destruct x as [s|[|]|s pl H|s mx ex H]; try discriminate; [ left; exact I | right; apply xle_top ]. }
  rewrite (xv_finite x Fx). simpl.
  destruct (Rle_or_lt (B2R x) (B2R mid)) as [Hle|Hlt]; [ now left | right ].
  assert (Hs := succ_le_lt radix2 fexp _ _ (generic_format_B2R _ _ mid) (generic_format_B2R _ _ x) Hlt).
  generalize (Bsucc_correct prec emax Hprec Hmax mid Fm); case Rlt_bool_spec; intros Hb H'.
  - destruct H' as [H1 [H2 _]]. rewrite (xv_finite _ H2), H1. exact Hs.
  - generalize (abs_B2R_lt_emax prec emax x); intros Ha; apply Rabs_lt_inv in Ha; lra.
Qed.

Lemma sign_value : forall x, is_finite x = true -> B2R x <> 0 -> Rlt_bool (B2R x) 0 = Bsign x.
Proof.
  intros x Fx Z. destruct (Bsign x) eqn:S.
  - apply Rlt_bool_true. assert (B2R x <= 0) by now apply sign_nonpos. lra.
  - apply Rlt_bool_false. now apply sign_nonneg.
Qed.

(* A number other than zero is the only float of its value. *)
Lemma xv_inj : forall u v, is_nan u = false -> is_nan v = false -> xv u = xv v -> xv u <> XFin 0 -> u = v.
Proof.
  intros [su|su|su plu Hu|su mu eu Hu] [sv|sv|sv plv Hv|sv mv ev Hv] Nu Nv E Z;
    try discriminate; simpl in *; try (destruct su; destruct sv; simpl in *; congruence);
    try (destruct su; discriminate); try (destruct sv; discriminate); try congruence.
  injection E; intros E'. apply B2R_inj; easy.
Qed.

Lemma xv_nonzero : forall u, is_nan u = false ->
  match u with B754_zero _ _ _ => false | _ => true end = true -> xv u <> XFin 0.
Proof.
  intros [s|s|s pl H|s mx ex H] N Z; try discriminate; simpl.
  - destruct s; discriminate.
  - intros E. injection E. apply (finite_value s mx ex H).
Qed.

End Format.

Arguments xv {prec emax}.
Arguments agrees {prec emax}.

(* Binary64 from here on: the operations of Flocq.IEEE754.Bits. *)
Notation xv64 := (@xv 53 1024).
Notation xv32 := (@xv 24 128).

Definition zero : binary64 := B754_zero 53 1024 false.

Definition plus_mono_l := xplus_mono_l 53 1024 eq_refl eq_refl.
Definition plus_mono_r := xplus_mono_r 53 1024 eq_refl eq_refl.
Definition mult_mono_l := xmult_mono_l 53 1024 eq_refl eq_refl.
Definition mult_anti_l := xmult_anti_l 53 1024 eq_refl eq_refl.

Lemma b64_plus_agrees : forall m x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  agrees (b64_plus m x y) (xplus 53 1024 m (xv64 x) (xv64 y)).
Proof. intros. now apply Bplus_agrees. Qed.

Lemma b64_mult_agrees : forall m x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  agrees (b64_mult m x y) (xmult 53 1024 m (xv64 x) (xv64 y)).
Proof. intros. now apply Bmult_agrees. Qed.

(* Comparisons that Coq computes, exact on numbers and infinities. *)
Definition fleb (x y : binary64) : bool :=
  match Bcompare 53 1024 x y with Some Lt | Some Eq => true | _ => false end.

Lemma fleb_xle : forall x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  fleb x y = true <-> xle (xv64 x) (xv64 y).
Proof.
  intros x y Nx Ny.
  destruct (is_finite 53 1024 x) eqn:Fx, (is_finite 53 1024 y) eqn:Fy.
  - unfold fleb. rewrite (Bcompare_correct _ _ x y Fx Fy), (xv_finite _ _ x Fx), (xv_finite _ _ y Fy).
    simpl. destruct (Rcompare_spec (B2R 53 1024 x) (B2R 53 1024 y)); split; intros; try easy; lra.
  - destruct y as [sy|[|]|sy ply Hy|sy my ey Hy]; try discriminate;
      destruct x as [sx|sx|sx plx Hx|sx mx ex Hx]; try discriminate; simpl; easy.
  - destruct x as [sx|[|]|sx plx Hx|sx mx ex Hx]; try discriminate;
      destruct y as [sy|sy|sy ply Hy|sy my ey Hy]; try discriminate; simpl; easy.
  - destruct x as [sx|[|]|sx plx Hx|sx mx ex Hx]; try discriminate;
      destruct y as [sy|[|]|sy ply Hy|sy my ey Hy]; try discriminate; simpl; easy.
Qed.

Definition is_ninf (x : binary64) : bool :=
  match x with B754_infinity _ _ true => true | _ => false end.
Definition is_pinf (x : binary64) : bool :=
  match x with B754_infinity _ _ false => true | _ => false end.

Lemma xle_ninf : forall x, xle (xv64 x) XNinf -> is_ninf x = true.
Proof. intros [s|[|]|s pl H|s mx ex H]; simpl; easy. Qed.

Lemma xle_pinf : forall x, xle XPinf (xv64 x) -> is_pinf x = true.
Proof. intros [s|[|]|s pl H|s mx ex H]; simpl; easy. Qed.

(* Intervals of binary64 values: every value NaN, or every value a number
   between two ends. *)
Inductive ival := INaN | IRange (lo hi : binary64).

Definition in_ival (x : binary64) (I : ival) : Prop :=
  match I with
  | INaN => is_nan 53 1024 x = true
  | IRange lo hi => is_nan 53 1024 x = false /\ xle (xv64 lo) (xv64 x) /\ xle (xv64 x) (xv64 hi)
  end.

Definition numbers (lo hi : binary64) : bool := negb (is_nan 53 1024 lo || is_nan 53 1024 hi).
Definition point (lo hi : binary64) : bool := fleb lo hi && fleb hi lo.

Definition iplus (m : mode) (A B : ival) : option ival :=
  match A, B with
  | INaN, _ | _, INaN => Some INaN
  | IRange al ah, IRange bl bh =>
      if negb (numbers al ah && numbers bl bh) then None
      else if point al ah && point bl bh && is_nan 53 1024 (b64_plus m al bl) then Some INaN
      else if (is_ninf al && is_pinf bh) || (is_pinf ah && is_ninf bl) then None
      else Some (IRange (b64_plus m al bl) (b64_plus m ah bh))
  end.

Definition fmin (x y : binary64) : binary64 := if fleb x y then x else y.
Definition fmax (x y : binary64) : binary64 := if fleb x y then y else x.

Definition has_inf (lo hi : binary64) : bool := is_ninf lo || is_pinf hi.
Definition has_zero (lo hi : binary64) : bool := fleb lo zero && fleb zero hi.

Definition imult (m : mode) (A B : ival) : option ival :=
  match A, B with
  | INaN, _ | _, INaN => Some INaN
  | IRange al ah, IRange bl bh =>
      if negb (numbers al ah && numbers bl bh) then None
      else if point al ah && point bl bh && is_nan 53 1024 (b64_mult m al bl) then Some INaN
      else if (has_inf al ah && has_zero bl bh) || (has_zero al ah && has_inf bl bh) then None
      else
        let c1 := b64_mult m al bl in let c2 := b64_mult m al bh in
        let c3 := b64_mult m ah bl in let c4 := b64_mult m ah bh in
        Some (IRange (fmin (fmin c1 c2) (fmin c3 c4)) (fmax (fmax c1 c2) (fmax c3 c4)))
  end.

Lemma in_range_numbers : forall x lo hi, in_ival x (IRange lo hi) -> numbers lo hi = true ->
  is_nan 53 1024 lo = false /\ is_nan 53 1024 hi = false /\ is_nan 53 1024 x = false.
Proof.
  intros x lo hi [Nx _] H. unfold numbers in H.
  destruct (is_nan 53 1024 lo), (is_nan 53 1024 hi); easy.
Qed.

Lemma in_point : forall x lo hi, in_ival x (IRange lo hi) -> numbers lo hi = true -> point lo hi = true ->
  xv64 x = xv64 lo.
Proof.
  intros x lo hi Hx Hn Hp. destruct (in_range_numbers x lo hi Hx Hn) as [Nl [Nh Nx]].
  destruct Hx as [_ [H1 H2]]. unfold point in Hp. apply andb_prop in Hp. destruct Hp as [_ Hp].
  apply fleb_xle in Hp; auto. apply xle_antisym; auto. now apply xle_trans with (xv64 hi).
Qed.

Lemma agrees_some : forall z v, agrees z v -> is_nan 53 1024 z = false -> exists r, v = Some r /\ xv64 z = r.
Proof. intros z [r|] H N; simpl in H. exists r. split; [ easy | apply H ]. congruence. Qed.

Lemma iplus_sound : forall m a b A B I, in_ival a A -> in_ival b B -> iplus m A B = Some I ->
  in_ival (b64_plus m a b) I.
Proof.
  intros m a b [|al ah] [|bl bh] I Ha Hb E; simpl in E;
    try (injection E; intros; subst; simpl; apply Bplus_nan; auto; fail).
  destruct (numbers al ah && numbers bl bh) eqn:Hn; [ | discriminate ]. simpl in E.
  apply andb_prop in Hn. destruct Hn as [Hna Hnb].
  destruct (in_range_numbers a al ah Ha Hna) as [Nal [Nah Na]].
  destruct (in_range_numbers b bl bh Hb Hnb) as [Nbl [Nbh Nb]].
  destruct (point al ah && point bl bh && is_nan 53 1024 (b64_plus m al bl)) eqn:Hp.
  { (* single operands whose sum is NaN *)
    injection E; intros; subst. simpl.
    apply andb_prop in Hp. destruct Hp as [Hp Hnan]. apply andb_prop in Hp. destruct Hp as [Hpa Hpb].
    generalize (b64_plus_agrees m a b Na Nb). rewrite (in_point a al ah Ha Hna Hpa), (in_point b bl bh Hb Hnb Hpb).
    generalize (b64_plus_agrees m al bl Nal Nbl). destruct xplus; simpl; [ | easy ]. intros [H _]. congruence. }
  destruct ((is_ninf al && is_pinf bh) || (is_pinf ah && is_ninf bl)) eqn:Hi; [ discriminate | ].
  injection E; intros; subst. clear E Hp.
  destruct Ha as [_ [Ha1 Ha2]]. destruct Hb as [_ [Hb1 Hb2]].
  (* No sum in the box is inf - inf. *)
  assert (Box : forall u w, xle (xv64 al) u -> xle u (xv64 ah) -> xle (xv64 bl) w -> xle w (xv64 bh) ->
                  xplus 53 1024 m u w <> None).
  { intros [|u|] [|w|] H1 H2 H3 H4; simpl; try easy.
    - apply xle_ninf in H1. apply xle_pinf in H4. rewrite H1, H4 in Hi. easy.
    - apply xle_pinf in H2. apply xle_ninf in H3. rewrite H2, H3 in Hi.
      destruct (is_ninf al && is_pinf bh); easy. }
  assert (Some_of : forall u w, xle (xv64 al) u -> xle u (xv64 ah) -> xle (xv64 bl) w -> xle w (xv64 bh) ->
                      exists r, xplus 53 1024 m u w = Some r).
  { intros u w H1 H2 H3 H4. destruct (xplus 53 1024 m u w) eqn:X; [ now exists x | ].
    now destruct (Box u w H1 H2 H3 H4). }
  assert (Rl := xle_refl (xv64 al)). assert (Rh := xle_refl (xv64 ah)).
  assert (Rbl := xle_refl (xv64 bl)). assert (Rbh := xle_refl (xv64 bh)).
  assert (Al := xle_trans _ _ _ Ha1 Ha2). assert (Bl := xle_trans _ _ _ Hb1 Hb2).
  destruct (Some_of _ _ Rl Al Rbl Bl) as [r1 E1].
  destruct (Some_of _ _ Ha1 Ha2 Rbl Bl) as [r2 E2].
  destruct (Some_of _ _ Ha1 Ha2 Hb1 Hb2) as [r3 E3].
  destruct (Some_of _ _ Ha1 Ha2 Bl Rbh) as [r4 E4].
  destruct (Some_of _ _ Al Rh Bl Rbh) as [r5 E5].
  generalize (b64_plus_agrees m a b Na Nb) (b64_plus_agrees m al bl Nal Nbl) (b64_plus_agrees m ah bh Nah Nbh).
  rewrite E3, E1, E5. intros [N3 V3] [N1 V1] [N5 V5].
  split; [ exact N3 | rewrite V1, V3, V5; split ].
  - apply xle_trans with r2. now apply (plus_mono_l m _ _ _ _ _ Ha1 E1 E2).
    now apply (plus_mono_r m _ _ _ _ _ Hb1 E2 E3).
  - apply xle_trans with r4. now apply (plus_mono_r m _ _ _ _ _ Hb2 E3 E4).
    now apply (plus_mono_l m _ _ _ _ _ Ha2 E4 E5).
Qed.

(* A product of a box lies between two of its corner products. *)
Lemma xmult_corners : forall m al ah bl bh a b r,
  xle al a -> xle a ah -> xle bl b -> xle b bh ->
  (forall u w, xle al u -> xle u ah -> xle bl w -> xle w bh -> exists r, xmult 53 1024 m u w = Some r) ->
  xmult 53 1024 m a b = Some r ->
  (exists c d cr, (c = al \/ c = ah) /\ (d = bl \/ d = bh) /\ xmult 53 1024 m c d = Some cr /\ xle cr r) /\
  (exists c d cr, (c = al \/ c = ah) /\ (d = bl \/ d = bh) /\ xmult 53 1024 m c d = Some cr /\ xle r cr).
Proof.
  intros m al ah bl bh a b r H1 H2 H3 H4 Box E.
  assert (Al := xle_trans _ _ _ H1 H2). assert (Bl := xle_trans _ _ _ H3 H4).
  assert (R1 := xle_refl al). assert (R2 := xle_refl ah). assert (R3 := xle_refl bl). assert (R4 := xle_refl bh).
  (* the product at (c, b) for an end c, and at (c, d) for ends c, d *)
  destruct (Box al b R1 Al H3 H4) as [rlb Elb]. destruct (Box ah b Al R2 H3 H4) as [rhb Ehb].
  destruct (Box al bl R1 Al R3 Bl) as [r11 E11]. destruct (Box al bh R1 Al Bl R4) as [r12 E12].
  destruct (Box ah bl Al R2 R3 Bl) as [r21 E21]. destruct (Box ah bh Al R2 Bl R4) as [r22 E22].
  assert (C : forall c rc r1 r2, xmult 53 1024 m c b = Some rc -> xmult 53 1024 m c bl = Some r1 ->
                xmult 53 1024 m c bh = Some r2 ->
                (xle r1 rc /\ xle rc r2) \/ (xle r2 rc /\ xle rc r1)).
  { intros c rc r1 r2 Ec Ec1 Ec2. rewrite xmult_comm in Ec, Ec1, Ec2.
    destruct (xle_total (XFin 0) c) as [Hc|Hc].
    - left. split; [ now apply (mult_mono_l m _ _ _ _ _ Hc H3 Ec1 Ec)
                   | now apply (mult_mono_l m _ _ _ _ _ Hc H4 Ec Ec2) ].
    - right. split; [ now apply (mult_anti_l m _ _ _ _ _ Hc H4 Ec Ec2)
                    | now apply (mult_anti_l m _ _ _ _ _ Hc H3 Ec1 Ec) ]. }
  destruct (xle_total (XFin 0) b) as [Hb|Hb].
  - assert (L : xle rlb r) by now apply (mult_mono_l m _ _ _ _ _ Hb H1 Elb E).
    assert (U : xle r rhb) by now apply (mult_mono_l m _ _ _ _ _ Hb H2 E Ehb).
    split.
    + destruct (C al rlb r11 r12 Elb E11 E12) as [[C1 _]|[C1 _]].
      * exists al, bl, r11. repeat split; auto. now apply xle_trans with rlb.
      * exists al, bh, r12. repeat split; auto. now apply xle_trans with rlb.
    + destruct (C ah rhb r21 r22 Ehb E21 E22) as [[_ C1]|[_ C1]].
      * exists ah, bh, r22. repeat split; auto. now apply xle_trans with rhb.
      * exists ah, bl, r21. repeat split; auto. now apply xle_trans with rhb.
  - assert (L : xle rhb r) by now apply (mult_anti_l m _ _ _ _ _ Hb H2 E Ehb).
    assert (U : xle r rlb) by now apply (mult_anti_l m _ _ _ _ _ Hb H1 Elb E).
    split.
    + destruct (C ah rhb r21 r22 Ehb E21 E22) as [[C1 _]|[C1 _]].
      * exists ah, bl, r21. repeat split; auto. now apply xle_trans with rhb.
      * exists ah, bh, r22. repeat split; auto. now apply xle_trans with rhb.
    + destruct (C al rlb r11 r12 Elb E11 E12) as [[_ C1]|[_ C1]].
      * exists al, bh, r12. repeat split; auto. now apply xle_trans with rlb.
      * exists al, bl, r11. repeat split; auto. now apply xle_trans with rlb.
Qed.

Lemma fmin_le : forall x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  is_nan 53 1024 (fmin x y) = false /\ xle (xv64 (fmin x y)) (xv64 x) /\ xle (xv64 (fmin x y)) (xv64 y).
Proof.
  intros x y Nx Ny. unfold fmin. destruct (fleb x y) eqn:H.
  - apply fleb_xle in H; auto. repeat split; auto using xle_refl.
  - destruct (xle_total (xv64 x) (xv64 y)) as [H'|H']; [ apply fleb_xle in H'; auto; congruence | ].
    repeat split; auto using xle_refl.
Qed.

Lemma fmax_ge : forall x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  is_nan 53 1024 (fmax x y) = false /\ xle (xv64 x) (xv64 (fmax x y)) /\ xle (xv64 y) (xv64 (fmax x y)).
Proof.
  intros x y Nx Ny. unfold fmax. destruct (fleb x y) eqn:H.
  - apply fleb_xle in H; auto. repeat split; auto using xle_refl.
  - destruct (xle_total (xv64 x) (xv64 y)) as [H'|H']; [ apply fleb_xle in H'; auto; congruence | ].
    repeat split; auto using xle_refl.
Qed.

Lemma imult_sound : forall m a b A B I, in_ival a A -> in_ival b B -> imult m A B = Some I ->
  in_ival (b64_mult m a b) I.
Proof.
  intros m a b [|al ah] [|bl bh] I Ha Hb E; simpl in E;
    try (injection E; intros; subst; simpl; apply Bmult_nan; auto; fail).
  destruct (numbers al ah && numbers bl bh) eqn:Hn; [ | discriminate ]. simpl in E.
  apply andb_prop in Hn. destruct Hn as [Hna Hnb].
  destruct (in_range_numbers a al ah Ha Hna) as [Nal [Nah Na]].
  destruct (in_range_numbers b bl bh Hb Hnb) as [Nbl [Nbh Nb]].
  destruct (point al ah && point bl bh && is_nan 53 1024 (b64_mult m al bl)) eqn:Hp.
  { injection E; intros; subst. simpl.
    apply andb_prop in Hp. destruct Hp as [Hp Hnan]. apply andb_prop in Hp. destruct Hp as [Hpa Hpb].
    generalize (b64_mult_agrees m a b Na Nb). rewrite (in_point a al ah Ha Hna Hpa), (in_point b bl bh Hb Hnb Hpb).
    generalize (b64_mult_agrees m al bl Nal Nbl). destruct xmult; simpl; [ | easy ]. intros [H _]. congruence. }
  destruct ((has_inf al ah && has_zero bl bh) || (has_zero al ah && has_inf bl bh)) eqn:Hi; [ discriminate | ].
  injection E; intros; subst. clear E Hp.
  destruct Ha as [_ [Ha1 Ha2]]. destruct Hb as [_ [Hb1 Hb2]].
  assert (Nz : is_nan 53 1024 zero = false) by reflexivity.
  (* An interval holds an infinity only if an end is one, and holds 0 only
     if its ends are on either side of 0. *)
  assert (Inf : forall lo hi u, xle (xv64 lo) u -> xle u (xv64 hi) -> (u = XNinf \/ u = XPinf) ->
                  has_inf lo hi = true).
  { intros lo hi u H1 H2 [-> | ->]; unfold has_inf.
    - now rewrite (xle_ninf lo H1).
    - rewrite (xle_pinf hi H2). apply orb_true_r. }
  assert (Zero : forall lo hi, is_nan 53 1024 lo = false -> is_nan 53 1024 hi = false ->
                   xle (xv64 lo) (XFin 0) -> xle (XFin 0) (xv64 hi) -> has_zero lo hi = true).
  { intros lo hi Nl Nh H1 H2. unfold has_zero. apply andb_true_intro.
    split; apply fleb_xle; auto; simpl; rewrite Rmult_0_l; auto. }
  assert (Box : forall u w, xle (xv64 al) u -> xle u (xv64 ah) -> xle (xv64 bl) w -> xle w (xv64 bh) ->
                  exists r, xmult 53 1024 m u w = Some r).
  { intros u w H1 H2 H3 H4. destruct (xmult 53 1024 m u w) eqn:X; [ now exists x | exfalso ].
    destruct u as [|u|], w as [|w|]; simpl in X; try discriminate; unfold xinf_times in X;
      destruct (Req_EM_T _ 0) as [Z|Z]; try discriminate; subst.
    all: try (rewrite (Inf al ah XNinf H1 H2 (or_introl eq_refl)), (Zero bl bh Nbl Nbh H3 H4) in Hi; discriminate).
    all: try (rewrite (Inf al ah XPinf H1 H2 (or_intror eq_refl)), (Zero bl bh Nbl Nbh H3 H4) in Hi; discriminate).
    all: try (rewrite (Inf bl bh XNinf H3 H4 (or_introl eq_refl)), (Zero al ah Nal Nah H1 H2), orb_true_r in Hi;
              discriminate).
    all: rewrite (Inf bl bh XPinf H3 H4 (or_intror eq_refl)), (Zero al ah Nal Nah H1 H2), orb_true_r in Hi;
      discriminate. }
  assert (Rl := xle_refl (xv64 al)). assert (Rh := xle_refl (xv64 ah)).
  assert (Rbl := xle_refl (xv64 bl)). assert (Rbh := xle_refl (xv64 bh)).
  assert (Al := xle_trans _ _ _ Ha1 Ha2). assert (Bl := xle_trans _ _ _ Hb1 Hb2).
  destruct (Box _ _ Ha1 Ha2 Hb1 Hb2) as [r Er].
  generalize (b64_mult_agrees m a b Na Nb). rewrite Er. intros [Nr Vr].
  (* each corner: a number, its value the product of the ends' values *)
  assert (Corner : forall c d, (c = al \/ c = ah) -> (d = bl \/ d = bh) ->
            exists cr, xmult 53 1024 m (xv64 c) (xv64 d) = Some cr /\
                       is_nan 53 1024 (b64_mult m c d) = false /\ xv64 (b64_mult m c d) = cr).
  { intros c d Hc Hd.
    assert (Nc : is_nan 53 1024 c = false) by (destruct Hc; subst; auto).
    assert (Nd : is_nan 53 1024 d = false) by (destruct Hd; subst; auto).
    assert (B : exists r, xmult 53 1024 m (xv64 c) (xv64 d) = Some r)
      by (apply Box; destruct Hc, Hd; subst; auto).
    destruct B as [cr Ec]. exists cr. split; [ exact Ec | ].
    generalize (b64_mult_agrees m c d Nc Nd). now rewrite Ec. }
  destruct (Corner al bl (or_introl eq_refl) (or_introl eq_refl)) as [c1 [_ [N1 V1]]].
  destruct (Corner al bh (or_introl eq_refl) (or_intror eq_refl)) as [c2 [_ [N2 V2]]].
  destruct (Corner ah bl (or_intror eq_refl) (or_introl eq_refl)) as [c3 [_ [N3 V3]]].
  destruct (Corner ah bh (or_intror eq_refl) (or_intror eq_refl)) as [c4 [_ [N4 V4]]].
  destruct (fmin_le _ _ N1 N2) as [Nm12 [M1 M2]]. destruct (fmin_le _ _ N3 N4) as [Nm34 [M3 M4]].
  destruct (fmin_le _ _ Nm12 Nm34) as [_ [M12 M34]].
  destruct (fmax_ge _ _ N1 N2) as [Nx12 [X1 X2]]. destruct (fmax_ge _ _ N3 N4) as [Nx34 [X3 X4]].
  destruct (fmax_ge _ _ Nx12 Nx34) as [_ [X12 X34]].
  split; [ exact Nr | ].
  destruct (xmult_corners m _ _ _ _ _ _ r Ha1 Ha2 Hb1 Hb2 Box Er) as [[c [d [cr [Hc [Hd [Ec Lc]]]]]]
                                                                    [c' [d' [cr' [Hc' [Hd' [Ec' Lc']]]]]]].
  rewrite Vr. split.
  - apply xle_trans with cr; [ | exact Lc ].
    destruct Hc, Hd; subst c d.
    + generalize (b64_mult_agrees m al bl Nal Nbl). rewrite Ec. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact M12 | exact M1 ].
    + generalize (b64_mult_agrees m al bh Nal Nbh). rewrite Ec. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact M12 | exact M2 ].
    + generalize (b64_mult_agrees m ah bl Nah Nbl). rewrite Ec. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact M34 | exact M3 ].
    + generalize (b64_mult_agrees m ah bh Nah Nbh). rewrite Ec. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact M34 | exact M4 ].
  - apply xle_trans with cr'; [ exact Lc' | ].
    destruct Hc', Hd'; subst c' d'.
    + generalize (b64_mult_agrees m al bl Nal Nbl). rewrite Ec'. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact X1 | exact X12 ].
    + generalize (b64_mult_agrees m al bh Nal Nbh). rewrite Ec'. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact X2 | exact X12 ].
    + generalize (b64_mult_agrees m ah bl Nah Nbl). rewrite Ec'. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact X3 | exact X34 ].
    + generalize (b64_mult_agrees m ah bh Nah Nbh). rewrite Ec'. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact X4 | exact X34 ].
Qed.

(* The conversion to binary32, as the claims' file proves it. *)
Definition conv_spec (conv : mode -> binary64 -> binary32) : Prop :=
  (forall m x, is_finite 53 1024 x = true ->
   let r := round radix2 (FLT_exp (3 - 128 - 24) 24) (round_mode m) (B2R 53 1024 x) in
   if Rlt_bool (Rabs r) (bpow radix2 128) then
     B2R 24 128 (conv m x) = r /\ is_finite 24 128 (conv m x) = true /\
     Bsign 24 128 (conv m x) = Bsign 53 1024 x
   else B2FF 24 128 (conv m x) = binary_overflow 24 128 m (Bsign 53 1024 x)) /\
  (forall m s, conv m (B754_infinity 53 1024 s) = B754_infinity 24 128 s) /\
  (forall m x, is_nan 53 1024 x = true -> is_nan 24 128 (conv m x) = true).

Definition xconv (m : mode) (a : xr) : xr :=
  match a with XFin r => xround 24 128 m r | _ => a end.

Lemma conv_agrees : forall conv m x, conv_spec conv -> is_nan 53 1024 x = false ->
  is_nan 24 128 (conv m x) = false /\ xv32 (conv m x) = xconv m (xv64 x).
Proof.
  intros conv m x [Hf [Hi _]] Nx.
  destruct (is_finite 53 1024 x) eqn:Fx.
  - rewrite (xv_finite _ _ x Fx). simpl. unfold xround.
    generalize (Hf m x Fx). cbv zeta.
    change (FLT_exp (3 - 128 - 24) 24) with (SpecFloat.fexp 24 128).
    case Rlt_bool_spec; intros Hc H.
    + destruct H as [H1 [H2 _]]. split; [ destruct (conv m x); easy | ].
      rewrite (xv_finite _ _ _ H2), H1. reflexivity.
    + split; [ now apply overflow_not_nan with m (Bsign 53 1024 x) | ].
      rewrite (xv_overflow 24 128 eq_refl _ _ _ H). f_equal.
      assert (Z : B2R 53 1024 x <> 0).
      { intros E. rewrite E, round_0, Rabs_R0 in Hc by auto with typeclass_instances.
        generalize (bpow_gt_0 radix2 128). lra. }
      symmetry. now apply sign_value.
  - destruct x as [s|[|]|s pl H|s mx ex H]; try discriminate; rewrite Hi; easy.
Qed.

Lemma xconv_mono : forall m a b, xle a b -> xle (xconv m a) (xconv m b).
Proof.
  intros m [|r|] [|s|] H; simpl in *; try tauto; auto using xle_top, xle_bot.
  now apply xround_mono.
Qed.

Lemma bits_of_b32_inj : forall u v, bits_of_b32 u = bits_of_b32 v -> u = v.
Proof.
  intros u v H. apply (f_equal (binary_float_of_bits 23 8 eq_refl eq_refl eq_refl)) in H.
  now rewrite 2!binary_float_of_bits_of_binary_float in H.
Qed.

(* What a claim states of a binary32 result: a NaN, or these bits. *)
Inductive claim := Result_NaN | Result_bits (w : Z).

Definition holds (c : claim) (r : binary32) : Prop :=
  match c with
  | Result_NaN => is_nan 24 128 r = true
  | Result_bits w => bits_of_b32 r = w
  end.

Definition nonzero32 (r : binary32) : bool := match r with B754_zero _ _ _ => false | _ => true end.

(* An enclosure gives the claim: NaN throughout, or two ends whose
   conversions are the claim's nonzero value. *)
Definition gives (conv : mode -> binary64 -> binary32) (m : mode) (I : ival) (c : claim) : bool :=
  match c, I with
  | Result_NaN, INaN => true
  | Result_bits w, IRange lo hi =>
      numbers lo hi && Z.eqb (bits_of_b32 (conv m lo)) w && Z.eqb (bits_of_b32 (conv m hi)) w &&
      nonzero32 (conv m lo)
  | _, _ => false
  end.

Lemma gives_sound : forall conv m I c x, conv_spec conv -> gives conv m I c = true -> in_ival x I ->
  holds c (conv m x).
Proof.
  intros conv m [|lo hi] [|w] x Hc E Hx; simpl in E; try discriminate.
  - destruct Hc as [_ [_ Hn]]. now apply Hn.
  - apply andb_prop in E. destruct E as [E Hz]. apply andb_prop in E. destruct E as [E Eh].
    apply andb_prop in E. destruct E as [Hn El]. apply Z.eqb_eq in El, Eh.
    destruct (in_range_numbers x lo hi Hx Hn) as [Nl [Nh Nx]]. destruct Hx as [_ [H1 H2]].
    assert (Same : conv m lo = conv m hi) by (apply bits_of_b32_inj; congruence).
    destruct (conv_agrees conv m lo Hc Nl) as [Cl Vl].
    destruct (conv_agrees conv m hi Hc Nh) as [Ch Vh].
    destruct (conv_agrees conv m x Hc Nx) as [Cx Vx].
    assert (L : xle (xv32 (conv m lo)) (xv32 (conv m x))) by (rewrite Vl, Vx; now apply xconv_mono).
    assert (U : xle (xv32 (conv m x)) (xv32 (conv m lo))) by (rewrite Same, Vh, Vx; now apply xconv_mono).
    simpl. rewrite <- El. f_equal. symmetry.
    apply xv_inj; auto. now apply xle_antisym. now apply xv_nonzero.
Qed.

(* The program: each operation adds or multiplies two earlier values, by
   their place in the list of values (the input, the constants, then the
   results in order); its value is the last operation's. *)
Inductive operation := Add (i j : nat) | Mul (i j : nat).

Definition exec (m : mode) (o : operation) (env : list binary64) : binary64 :=
  match o with
  | Add i j => b64_plus m (nth i env zero) (nth j env zero)
  | Mul i j => b64_mult m (nth i env zero) (nth j env zero)
  end.

Fixpoint run (m : mode) (prog : list operation) (env : list binary64) (last : binary64) : binary64 :=
  match prog with
  | [] => last
  | o :: p => let v := exec m o env in run m p (env ++ [v]) v
  end.

Definition izero : ival := IRange zero zero.

Definition iexec (m : mode) (o : operation) (env : list ival) : option ival :=
  match o with
  | Add i j => iplus m (nth i env izero) (nth j env izero)
  | Mul i j => imult m (nth i env izero) (nth j env izero)
  end.

Fixpoint irun (m : mode) (prog : list operation) (env : list ival) (last : ival) : option ival :=
  match prog with
  | [] => Some last
  | o :: p => match iexec m o env with Some v => irun m p (env ++ [v]) v | None => None end
  end.

Lemma in_zero : in_ival zero izero.
Proof. simpl. repeat split; lra. Qed.

Lemma Forall2_nth : forall l L i, Forall2 in_ival l L -> in_ival (nth i l zero) (nth i L izero).
Proof.
  intros l L i H. revert i. induction H as [|x X l L Hx H IH]; intros [|i]; cbn [nth]; auto using in_zero.
Qed.

Lemma irun_sound : forall m prog l L a A I, Forall2 in_ival l L -> in_ival a A -> irun m prog L A = Some I ->
  in_ival (run m prog l a) I.
Proof.
  intros m prog. induction prog as [|o p IH]; intros l L a A I HL HA E; simpl in *.
  - injection E; intros; subst; assumption.
  - destruct (iexec m o L) as [J|] eqn:EJ; [ | discriminate ].
    assert (HJ : in_ival (exec m o l) J).
    { destruct o as [i j|i j]; simpl in *.
      - exact (iplus_sound m _ _ _ _ J (Forall2_nth l L i HL) (Forall2_nth l L j HL) EJ).
      - exact (imult_sound m _ _ _ _ J (Forall2_nth l L i HL) (Forall2_nth l L j HL) EJ). }
    apply (IH (l ++ [exec m o l]) (L ++ [J]) _ J I); auto.
    apply Forall2_app; auto.
Qed.

(* The bisection: the program's enclosure on [lo, hi] gives the claim, or
   both halves do, to a depth of fuel. *)
Definition midpoint (lo hi : binary64) : binary64 := b64_of_bits ((bits_of_b64 lo + bits_of_b64 hi) / 2).
Definition succ64 : binary64 -> binary64 := Bsucc 53 1024 eq_refl eq_refl.

Definition enclosure (m : mode) (prog : list operation) (consts : list binary64) (lo hi : binary64) :=
  irun m prog (IRange lo hi :: map (fun k => IRange k k) consts) izero.

Fixpoint bisect conv m prog consts c (fuel : nat) (lo hi : binary64) : bool :=
  match fuel with
  | O => false
  | S f =>
      (* if, not orb and andb: Coq's virtual machine evaluates a
         function's arguments first, both halves included *)
      if match enclosure m prog consts lo hi with Some J => gives conv m J c | None => false end then true
      else
        let mid := midpoint lo hi in
        if negb (is_finite 53 1024 mid) then false
        else if bisect conv m prog consts c f lo mid then bisect conv m prog consts c f (succ64 mid) hi
        else false
  end.

Definition numbers_list (consts : list binary64) : bool :=
  forallb (fun k => negb (is_nan 53 1024 k)) consts.

Lemma consts_in : forall consts, numbers_list consts = true ->
  Forall2 in_ival consts (map (fun k => IRange k k) consts).
Proof.
  induction consts as [|k ks IH]; simpl; intros H; constructor.
  - apply andb_prop in H. destruct H as [H _]. simpl. split; [ now destruct (is_nan 53 1024 k) | ].
    split; apply xle_refl.
  - apply IH. apply andb_prop in H. apply H.
Qed.

Lemma bisect_sound : forall conv m prog consts c, conv_spec conv -> numbers_list consts = true ->
  forall fuel lo hi, bisect conv m prog consts c fuel lo hi = true ->
  forall x2, in_ival x2 (IRange lo hi) -> holds c (conv m (run m prog (x2 :: consts) zero)).
Proof.
  intros conv m prog consts c Hc Hk fuel. induction fuel as [|f IH]; intros lo hi E x2 Hx; simpl in E;
    [ discriminate | ].
  destruct (match enclosure m prog consts lo hi with Some J => gives conv m J c | None => false end) eqn:G.
  - unfold enclosure in G. destruct irun as [I|] eqn:R; [ | discriminate ].
    apply (gives_sound conv m I c); auto.
    apply (irun_sound m prog (x2 :: consts) (IRange lo hi :: map (fun k => IRange k k) consts) zero izero I);
      [ | exact in_zero | exact R ].
    constructor; auto using consts_in.
  - destruct (is_finite 53 1024 (midpoint lo hi)) eqn:Fm; [ simpl in E | discriminate ].
    destruct (bisect conv m prog consts c f lo (midpoint lo hi)) eqn:E1; [ rename E into E2 | discriminate ].
    destruct Hx as [Nx [H1 H2]].
    destruct (succ_split 53 1024 eq_refl eq_refl (midpoint lo hi) x2 Fm Nx) as [S|S].
    + apply (IH lo (midpoint lo hi) E1). now split.
    + apply (IH (succ64 (midpoint lo hi)) hi E2). now split.
Qed.

(* Deep enough for any range of binary64 values, 2^64 of them. *)
Definition fuel : nat := 100.

(* The claim for every x with first <= |x| <= last: the program's first
   operation squares x, so x2 lies between the squares of the ends. *)
Definition range_check conv m prog consts (first last : binary64) c : bool :=
  is_finite 53 1024 first && is_finite 53 1024 last && fleb zero first && numbers_list consts &&
  bisect conv m prog consts c fuel (b64_mult m first first) (b64_mult m last last).

Lemma square_agrees : forall m x, is_finite 53 1024 x = true ->
  is_nan 53 1024 (b64_mult m x x) = false /\
  xv64 (b64_mult m x x) = xround 53 1024 m (B2R 53 1024 x * B2R 53 1024 x).
Proof.
  intros m x Fx. assert (Nx : is_nan 53 1024 x = false) by (destruct x; easy).
  generalize (b64_mult_agrees m x x Nx Nx). now rewrite (xv_finite _ _ x Fx).
Qed.

Theorem range_sound : forall (conv : mode -> binary64 -> binary32) (evaluation : mode -> binary64 -> binary64)
  prog consts, conv_spec conv ->
  (forall m x, evaluation m x = run m prog (b64_mult m x x :: consts) zero) ->
  forall m first last c, range_check conv m prog consts first last c = true ->
  forall x, is_finite 53 1024 x = true ->
  B2R 53 1024 first <= Rabs (B2R 53 1024 x) <= B2R 53 1024 last ->
  holds c (conv m (evaluation m x)).
Proof.
  intros conv evaluation prog consts Hc He m first last c E x Fx Hx.
  unfold range_check in E.
  apply andb_prop in E. destruct E as [E B]. apply andb_prop in E. destruct E as [E Hk].
  apply andb_prop in E. destruct E as [E Z0]. apply andb_prop in E. destruct E as [Ff Fl].
  rewrite He. apply (bisect_sound conv m prog consts c Hc Hk fuel _ _ B).
  destruct (square_agrees m x Fx) as [Nx Vx].
  destruct (square_agrees m first Ff) as [_ Vf].
  destruct (square_agrees m last Fl) as [_ Vl].
  apply fleb_xle in Z0; [ | reflexivity | now destruct first ].
  rewrite (xv_finite _ _ first Ff) in Z0. simpl in Z0.
  assert (Sq : B2R 53 1024 x * B2R 53 1024 x = Rabs (B2R 53 1024 x) * Rabs (B2R 53 1024 x))
    by (rewrite <- Rabs_mult; symmetry; apply Rabs_pos_eq; nra).
  split; [ exact Nx | rewrite Vx, Vf, Vl; split; apply xround_mono; try exact eq_refl; rewrite Sq ].
  - apply Rmult_le_compat; lra.
  - apply Rmult_le_compat; try lra; apply Rabs_pos.
Qed.
